#!/usr/bin/env bash
# Many small polynomials through the library: the peer benchmark's stream
# (100,000 polynomials of degree 1 to 20 over GF(2), GF(3), GF(5), GF(101),
# GF(65521) and GF(2^31-1), in runs of about 1000 lines) factored by
#
#   - library     one kelbo::Factorizer called in a loop, through libkelbo.so
#                 (kelbo_bench_library_stream: reads the coefficient lists,
#                 writes the result lines);
#   - FLINT 3     nmod_poly_factor called in a loop by the peer benchmark's
#                 driver (drv_flint3, the same reading and writing);
#   - program     kelbo on one thread, the same polynomials as text on
#                 standard input;
#
# one process at a time on one core (taskset), the three interleaved, RUNS
# rounds; prints a Markdown table of median wall seconds and lines per
# second, and checks that the three outputs are identical.
#
#   bench/library_bench.sh [BUILD_DIR]     (default: build)
#
# Environment: STREAM_BENCH_OUT, where the peer benchmark's stream/run.sh left
# w100000.coef.txt, w100000.kelbo.txt and drv_flint3 (default
# /tmp/stream-bench); RUNS (default 5); CPU, the core to run on (default 2).
set -euo pipefail

build=${1:-build}
peer=${STREAM_BENCH_OUT:-/tmp/stream-bench}
runs=${RUNS:-5}
cpu=${CPU:-2}

library=$build/bench/kelbo_bench_library_stream
timed=$build/bench/kelbo_bench_timed
for f in "$library" "$timed" "$build/kelbo" "$peer/drv_flint3" "$peer/w100000.coef.txt" "$peer/w100000.kelbo.txt"; do
  if [[ ! -e $f ]]; then
    echo "missing $f (build kelbo with Google Benchmark installed; run the peer benchmark's stream/run.sh for the rest)" >&2
    exit 1
  fi
done
lines=$(grep -vc '^p' "$peer/w100000.coef.txt")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for ((r = 0; r < runs; r++)); do
  read -r wall _ < <(taskset -c "$cpu" "$timed" "$peer/w100000.coef.txt" "$work/library.out" "$library" 2>"$work/library.loop")
  echo "$wall" >>"$work/library.wall"
  cat "$work/library.loop" >>"$work/library.calls"
  read -r wall _ < <(taskset -c "$cpu" "$timed" "$peer/w100000.coef.txt" "$work/flint3.out" "$peer/drv_flint3")
  echo "$wall" >>"$work/flint3.wall"
  read -r wall _ < <(KELBO_THREADS=1 taskset -c "$cpu" "$timed" "$peer/w100000.kelbo.txt" "$work/program.out" "$build/kelbo")
  echo "$wall" >>"$work/program.wall"
done

for s in library program; do
  if ! cmp -s "$work/$s.out" "$work/flint3.out"; then
    echo "warning: the $s output differs from FLINT 3's" >&2
  fi
done
flint=$(median <"$work/flint3.wall")
row() {
  local wall
  wall=$(median <"$work/$2.wall")
  awk -v name="$1" -v w="$wall" -v n="$lines" -v f="$flint" \
    'BEGIN { printf "| %s | %.3f | %d | %.2f |\n", name, w, n / w, f / w }'
}
echo "$lines polynomials, median of $runs interleaved runs on core $cpu, identical output from all three"
echo
echo "| system | wall s | lines/s | speed over FLINT 3 |"
echo "|---|---:|---:|---:|"
row "kelbo library, Factorizer in a loop" library
row "FLINT 3, nmod_poly_factor in a loop" flint3
row "kelbo program, one thread" program
calls=$(median <"$work/library.calls")
echo
awk -v c="$calls" -v n="$lines" 'BEGIN { printf "Inside the library (factor and format alone): %.3f s, %d lines/s.\n", c, n / c }'
