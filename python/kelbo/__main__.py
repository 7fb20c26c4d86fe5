"""python -m kelbo [OPTIONS] [GFp] [POLYNOMIALS]: the kelbo program itself,
run inside the interpreter (its standard streams, messages and exit status)."""
import signal
import sys

from . import _kelbo


def main() -> int:
    sys.stdout.flush()
    sys.stderr.flush()
    # As the program has them: Ctrl-C and a closed pipe end the process.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    if hasattr(signal, "SIGPIPE"):
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    return _kelbo.run_program(["kelbo"] + sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
