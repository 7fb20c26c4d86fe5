#!/usr/bin/env bash
# Pipes many small polynomials (degree 1 to 20, each line with its own field,
# like "gf 101 x^5+3x+1") through standard input and prints a Markdown table of
# lines per second, next to what the same work costs without the front end:
#
#   - kelbo < lines               the whole program: reading, commands, parsing,
#                                 factoring, printing;
#   - library loop                the same field contexts, engines, parses and
#                                 factorizations in a loop over
#                                 lines held in memory, printing nothing
#                                 (kelbo_bench_stream_work);
#   - kelbo < field lines only    the same lines cut to "gf P": reading and
#                                 field selection alone.
#
#   bench/stream_bench.sh [BUILD_DIR]     (default: build)
#
# Environment: LINES_COUNT (default 100000), SEED (default 42), RUNS (default 3).
set -euo pipefail

build=${1:-build}
lines=${LINES_COUNT:-100000}
seed=${SEED:-42}
runs=${RUNS:-3}

kelbo=$build/kelbo
gen=$build/bench/kelbo_bench_gen_stream
work_loop=$build/bench/kelbo_bench_stream_work
timed=$build/bench/kelbo_bench_timed
for tool in "$kelbo" "$gen" "$work_loop" "$timed"; do
  if [[ ! -x $tool ]]; then
    echo "missing $tool: build first with cmake -S . -B $build && cmake --build $build -j" >&2
    echo "(the bench helpers are built when Google Benchmark is installed)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" "$lines" "$seed" >"$work/lines"
cut -d' ' -f1,2 "$work/lines" >"$work/fields"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# program INPUT: median wall seconds of kelbo reading INPUT; also leaves the
# last run's standard output in $work/out and error output in $work/err.
program() {
  local i wall kib
  for ((i = 0; i < runs; i++)); do
    read -r wall kib < <("$timed" "$1" "$work/out" "$kelbo" 2>"$work/err")
    echo "$wall"
  done | median
}

full=$(program "$work/lines")
results=$(wc -l <"$work/out")
errors=$(wc -l <"$work/err")
if ((results != lines || errors != 0)); then
  echo "warning: $results result lines and $errors error lines for $lines input lines" >&2
fi
fields_only=$(program "$work/fields")
library=$(for ((i = 0; i < runs; i++)); do "$work_loop" "$work/lines" 2>/dev/null | awk '{ print $2 }'; done | median)

row() {
  awk -v what="$1" -v n="$lines" -v s="$2" \
    'BEGIN { printf "| %s | %d | %.3f | %.0f | %.2f |\n", what, n, s, n / s, 1e6 * s / n }'
}

echo "kelbo $(git -C "$(dirname "$0")" describe --always --dirty 2>/dev/null || echo '?'), $(nproc) cores, $(date -u +%F); median of $runs runs, seed $seed"
echo
echo "| what | lines | seconds | lines/s | µs/line |"
echo "|---|---:|---:|---:|---:|"
row "kelbo < lines (whole program)" "$full"
row "library loop (set-up, parse, factor; no I/O)" "$library"
row "kelbo < field lines only (input loop, field selection)" "$fields_only"
awk -v n="$lines" -v a="$full" -v b="$library" \
  'BEGIN { printf "\nFront end share of the whole program: %.2f µs/line (%.0f%%).\n", 1e6 * (a - b) / n, 100 * (a - b) / a }'
