#!/usr/bin/env bash
# Runs the test suite and the example cases under valgrind's memcheck on a
# release build with debug information: every invalid read or write, use of
# an uninitialised value, bad free or leaked block fails the run.
#
#   KELBO_MEMCHECK_BUILD   build folder             (default: build-valgrind in the repo)
#   KELBO_MEMCHECK_JOBS    build parallelism        (default: 6)
#   KELBO_MEMCHECK_TESTS   regex of test binaries   (default: all)
#   KELBO_MEMCHECK_FILTER  --gtest_filter for them  (default: *)
#   KELBO_MEMCHECK_TIMEOUT seconds per test binary  (default: 3600)
#   KELBO_MEMCHECK_PARALLEL test binaries at a time (default: the CPUs there are)
#   KELBO_MEMCHECK_PREBUILT set to 1: the build folder is already built (any
#                          build type) and is used as it is
#
# One valgrind report per process is kept in <build>/memcheck-logs/.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${KELBO_MEMCHECK_BUILD:-$root/build-valgrind}")
jobs=${KELBO_MEMCHECK_JOBS:-6}
only=${KELBO_MEMCHECK_TESTS:-.}
filter=${KELBO_MEMCHECK_FILTER:-*}
limit=${KELBO_MEMCHECK_TIMEOUT:-3600}
parallel=${KELBO_MEMCHECK_PARALLEL:-$(nproc 2> /dev/null || echo 2)}
prebuilt=${KELBO_MEMCHECK_PREBUILT:-0}

if ! command -v valgrind > /dev/null 2>&1; then
  if [ "$(id -u)" = 0 ] && command -v apt-get > /dev/null 2>&1; then
    apt-get update -qq > /dev/null || true
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq valgrind > /dev/null || true
  fi
  command -v valgrind > /dev/null 2>&1 || { echo "memcheck: valgrind is not available"; exit 1; }
fi

build_failed=0
if [ "$prebuilt" != 1 ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELBO_BENCH=OFF > "$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
  # Keep going past a target that does not build, so the rest is still checked.
  if ! cmake --build "$build" -j "$jobs" -- -k > "$build.build.log" 2>&1; then
    build_failed=1
    echo "memcheck: the build had errors (see $build.build.log):"
    grep -E 'error' "$build.build.log" | head -n 20
  fi
fi
[ -x "$build/kelbo" ] || { echo "memcheck: the program did not build"; exit 1; }

logs=$build/memcheck-logs
rm -rf "$logs"
mkdir -p "$logs"
# A death test's child ends inside the test with its blocks still held, so it
# runs as a fresh, unchecked process (threadsafe style re-executes the binary)
# and only the test process itself is judged. Allocation functions that a
# test binary defines itself (to count blocks) stay in force; valgrind checks
# the malloc beneath them.
# Fair scheduling: valgrind runs one thread at a time, and without it a
# thread woken from a sleep (a test's canceller) may wait for the lock while
# busy threads run a whole test to its end.
memcheck=(valgrind --tool=memcheck --leak-check=full --error-exitcode=1 --track-origins=yes --num-callers=30
  --child-silent-after-fork=yes --soname-synonyms=somalloc=nouserintercepts --fair-sched=yes)

# One test binary under memcheck; its verdict line goes to $logs/NAME.verdict.
check_binary() {
  local binary=$1 name
  name=$(basename "$binary")
  if [ ! -x "$binary" ]; then
    echo "memcheck $name: FAILED, not built" > "$logs/$name.verdict"
    return
  fi
  local start=$SECONDS rc summary what
  timeout "$limit" "${memcheck[@]}" --log-file="$logs/$name.log" "$binary" --gtest_filter="$filter" --gtest_brief=1 \
    --gtest_death_test_style=threadsafe \
    > "$logs/$name.out" 2>&1
  rc=$?
  summary=$(grep -E 'ERROR SUMMARY' "$logs/$name.log" | head -n 1 | sed 's/^==[0-9]*== //')
  if [ $rc -eq 0 ]; then
    echo "memcheck $name: ok in $((SECONDS - start)) s ($summary)" > "$logs/$name.verdict"
    return
  fi
  # valgrind and a failing test both exit 1: the report tells them apart.
  if [ $rc -eq 124 ]; then
    what="timed out after $limit s"
  elif [[ $summary == "ERROR SUMMARY: 0 errors"* ]]; then
    what="memory clean, but tests failed: $(grep -c '^\[  FAILED  \]' "$logs/$name.out") failing lines in $logs/$name.out"
  else
    what="MEMORY ERRORS"
  fi
  echo "memcheck $name: FAILED, $what ($summary); see $logs/$name.log" > "$logs/$name.verdict"
}

# Every test binary of the build that ctest knows, each run once with all its
# tests, `parallel` of them at a time (memcheck runs a process on one CPU).
mapfile -t binaries < <(cd "$build" && ctest --show-only=json-v1 2> /dev/null |
  python3 -c 'import json, sys
seen = []
for t in json.load(sys.stdin).get("tests", []):
    b = t["command"][0]
    if b not in seen:
        seen.append(b)
print("\n".join(seen))')
checked=()
for binary in "${binaries[@]}"; do
  [ -n "$binary" ] || continue
  # Only the test binaries of the build; tests that run a tool (the layering
  # probes run cmake) have nothing to check here.
  [[ $binary == "$build"/* ]] || continue
  [[ $(basename "$binary") =~ $only ]] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
  check_binary "$binary" &
  checked+=("$(basename "$binary")")
done
wait
passed=0
failed=$build_failed
for name in "${checked[@]}"; do
  verdict=$(cat "$logs/$name.verdict" 2> /dev/null || echo "memcheck $name: FAILED, no verdict")
  echo "$verdict"
  if [[ $verdict == *": ok in "* ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done

# The example cases through the program itself, one valgrind per group.
start=$SECONDS
if python3 "$root/tests/memcheck/run_cases.py" "$build/kelbo" "$root/tests/cases" -- \
    "${memcheck[@]}" --log-file="$logs/kelbo-cases.%p.log" > "$logs/cases.out" 2>&1; then
  passed=$((passed + 1))
  echo "memcheck example cases: ok in $((SECONDS - start)) s ($(tail -n 1 "$logs/cases.out"))"
else
  failed=$((failed + 1))
  echo "memcheck example cases: FAILED; see $logs/cases.out and $logs/kelbo-cases.*.log"
  grep -v ': ok$' "$logs/cases.out"
fi

echo "memcheck: $passed passed, $failed failed"
[ $failed -eq 0 ]
