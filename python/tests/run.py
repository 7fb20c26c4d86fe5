"""The Python suite as ctest runs it: pytest under this interpreter, or exit
status 77 (skipped) with the reason when pytest is not installed."""
import sys
from pathlib import Path

try:
    import pytest
except ImportError:
    print(f"pytest is not installed for {sys.executable}: the Python tests are skipped "
          "(Debian: apt-get install python3-pytest python3-hypothesis)")
    sys.exit(77)

sys.exit(pytest.main([str(Path(__file__).resolve().parent), "-p", "no:cacheprovider", *sys.argv[1:]]))
