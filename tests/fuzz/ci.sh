#!/usr/bin/env bash
# Builds the four libFuzzer targets with clang (coverage, AddressSanitizer,
# UndefinedBehaviorSanitizer, room checks) and runs each for a fixed number
# of inputs, mutating its seed corpus with a fixed seed. Exits non-zero when
# a target crashes, leaks, hangs or finds a wrong result, or when libFuzzer
# switched its per-input leak detection off; the input that did it is left in
# the build folder's artifacts/.
#
#   KELBO_FUZZ_BUILD        build folder                   (default: build-fuzz-ci in the repo)
#   KELBO_FUZZ_RUNS         inputs per text target         (default: 6000)
#   KELBO_FUZZ_KNOWN_RUNS   inputs of fuzz_known_factors   (default: 300)
#   KELBO_FUZZ_ARITH_RUNS   inputs of fuzz_arith           (default: 1000)
#   KELBO_FUZZ_JOBS         build parallelism              (default: 2)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KELBO_FUZZ_BUILD:-$root/build-fuzz-ci}
runs=${KELBO_FUZZ_RUNS:-6000}
known_runs=${KELBO_FUZZ_KNOWN_RUNS:-300}
arith_runs=${KELBO_FUZZ_ARITH_RUNS:-1000}
jobs=${KELBO_FUZZ_JOBS:-2}
fuzz_dir=$root/tests/fuzz

# True when clang++ can link a libFuzzer program.
fuzzer_links() {
  command -v clang++ > /dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" > /dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}

if ! fuzzer_links; then
  if [ "$(id -u)" = 0 ] && command -v apt-get > /dev/null 2>&1; then
    echo "fuzz: installing clang and the libFuzzer runtime"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq > /dev/null || true
    apt-get install -y -qq clang libclang-rt-dev > /dev/null || apt-get install -y -qq clang libclang-rt-14-dev > /dev/null || true
  fi
  if ! fuzzer_links; then
    echo "fuzz: SKIPPED: clang++ with the libFuzzer runtime is not available and could not be installed"
    exit 0
  fi
fi

cmake -S "$fuzz_dir" -B "$build" -DCMAKE_CXX_COMPILER=clang++ > "$build.configure.log" 2>&1 || {
  cat "$build.configure.log"
  exit 1
}
cmake --build "$build" -j "$jobs" --target fuzz_commands fuzz_parser fuzz_known_factors fuzz_arith > "$build.build.log" 2>&1 || {
  tail -n 50 "$build.build.log"
  exit 1
}

mkdir -p "$build/artifacts"
status=0
# target, corpus, longest input, inputs, dictionary, seconds an input may
# take; the known-factor inputs are bytes, not text, and each factors a
# polynomial of degree 65 to 4300 (up to half a minute under the sanitizers);
# an arithmetic input is ten bytes naming one operation, its field and sizes.
for entry in "fuzz_commands commands 1024 $runs syntax.dict 60" "fuzz_parser parser 1024 $runs syntax.dict 60" \
    "fuzz_known_factors known_factors 512 $known_runs - 120" "fuzz_arith arith 16 $arith_runs - 60"; do
  set -- $entry
  target=$1 corpus=$2 max_len=$3 count=$4 dict=$5 limit=$6
  scratch=$(mktemp -d)
  log=$build/$target.log
  start=$SECONDS
  # Seeds and saved findings run first, then mutations of them. New inputs go
  # to a scratch folder so the committed corpus stays as it is.
  inputs=("$fuzz_dir/corpus/$corpus")
  [ -d "$fuzz_dir/regressions/$corpus" ] && inputs+=("$fuzz_dir/regressions/$corpus")
  options=()
  [ "$dict" != - ] && options+=(-dict="$fuzz_dir/$dict")
  # Byte-layout inputs are read at their full length from the start: slow
  # ones never let libFuzzer lengthen them step by step.
  case $target in fuzz_known_factors | fuzz_arith) options+=(-len_control=0) ;; esac
  if "$build/$target" -runs="$count" -seed=1 -max_len="$max_len" -timeout="$limit" -rss_limit_mb=4096 \
      "${options[@]}" -artifact_prefix="$build/artifacts/$target-" \
      "$scratch" "${inputs[@]}" > "$log" 2>&1 && ! grep -q 'disabled leak detection' "$log"; then
    coverage=$(grep 'DONE' "$log" | grep -o 'cov: [0-9]*' | tail -n 1 || true)
    echo "fuzz: $target passed $count runs in $((SECONDS - start)) s ($coverage)"
  else
    echo "fuzz: $target FAILED after $((SECONDS - start)) s; reproducer in $build/artifacts/"
    grep -E 'finding:|ERROR|SUMMARY|leak detection' "$log" | head -n 20 || true
    tail -n 30 "$log"
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
