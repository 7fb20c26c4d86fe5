#!/usr/bin/env bash
# The Python suite's threaded tests over a module built with ThreadSanitizer,
# the interpreter (not instrumented itself) loading the sanitizer's runtime
# first. Takes minutes, so CI runs the module's threading in its plain test
# (threads_test.cpp) instead; this is for changes to the module's threads.
#
#   cmake -S . -B build-tsan -DKELBO_SANITIZE_THREAD=ON -DKELBO_BENCH=OFF
#   cmake --build build-tsan -j --target kelbo_python kelbo
#   python/tests/tsan.sh build-tsan
set -euo pipefail
build=$(realpath "${1:-build-tsan}")
root=$(cd "$(dirname "$0")/../.." && pwd)
logs=$(mktemp -d)
status=0
TSAN_OPTIONS="halt_on_error=0 log_path=$logs/tsan" LD_PRELOAD=$(gcc -print-file-name=libtsan.so) \
  PYTHONPATH="$build/python" KELBO_BINARY="$build/kelbo" \
  /usr/bin/python3 -m pytest -p no:cacheprovider -q "$root/python/tests/test_threads.py" "$root/python/tests/test_factor.py" ||
  status=$?
if compgen -G "$logs/tsan.*" >/dev/null; then
  cat "$logs"/tsan.*
  status=1
fi
rm -rf "$logs"
exit $status
