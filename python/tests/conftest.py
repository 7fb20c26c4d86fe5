import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import pytest


@pytest.fixture(scope="session")
def kelbo_binary():
    path = os.environ.get("KELBO_BINARY")
    if not path:
        pytest.skip("KELBO_BINARY (the program to compare with) is not set")
    return path


try:
    from hypothesis import settings

    # Nothing written beside the sources; the same examples every run.
    settings.register_profile("kelbo", database=None, derandomize=True)
    settings.load_profile("kelbo")
except ImportError:
    pass
