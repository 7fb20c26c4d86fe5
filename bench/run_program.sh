#!/usr/bin/env bash
# Times the whole program on random dense polynomials and prints a Markdown
# table: median wall time and peak resident set per case, for the default
# engine and, where the transform accepts the field and degree, for "--fft".
#
#   bench/run_program.sh [BUILD_DIR]        (default: build)
#
# Environment:
#   DEGREES  degrees to try          (default: "100 300 1000 3000")
#   PRIMES   fields to try           (default: "2 101 65521 2147483647")
#   RUNS     runs per small case     (default: 5; cases slower than 2 s run 3 times)
#   LIMIT    seconds: once one run of a field takes longer, its larger degrees
#            are skipped             (default: 120)
#   FFT      0 to leave out the "--fft" columns (default: 1)
#
# The polynomials come from fixed seeds, so every machine factors the same
# texts. Each one is fed on standard input as the single line "gf P <poly>".
set -euo pipefail

build=${1:-build}
degrees=${DEGREES:-"100 300 1000 3000"}
primes=${PRIMES:-"2 101 65521 2147483647"}
runs=${RUNS:-5}
limit=${LIMIT:-120}
fft=${FFT:-1}

kelbo=$build/kelbo
gen=$build/bench/kelbo_bench_gen_dense
timed=$build/bench/kelbo_bench_timed
for tool in "$kelbo" "$gen" "$timed"; do
  if [[ ! -x $tool ]]; then
    echo "missing $tool: build first with cmake -S . -B $build && cmake --build $build -j" >&2
    echo "(the bench helpers are built when Google Benchmark is installed)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fft_accepts P D: the transform is exact when P^2 * N_max <= 2013265921,
# N_max the smallest power of two above 2D.
fft_accepts() {
  local p=$1 d=$2 n=1
  while ((n <= 2 * d)); do n=$((n * 2)); done
  ((p <= 44869 && p * p * n <= 2013265921))
}

# measure INPUT OUTPUT ARGS...: runs kelbo ARGS with INPUT on standard input
# and prints "MEDIAN_WALL MAX_RSS_KIB"; OUTPUT keeps the last run's result.
measure() {
  local input=$1 output=$2
  shift 2
  local walls=() rss=0 first wall kib count=$runs i
  read -r first kib < <("$timed" "$input" "$output" "$kelbo" "$@")
  walls+=("$first")
  rss=$kib
  if awk -v w="$first" 'BEGIN { exit !(w > 2) }'; then count=3; fi
  if awk -v w="$first" -v l="$limit" 'BEGIN { exit !(w > l) }'; then count=1; fi
  for ((i = 1; i < count; i++)); do
    read -r wall kib < <("$timed" "$input" "$output" "$kelbo" "$@")
    walls+=("$wall")
    ((kib > rss)) && rss=$kib
  done
  printf '%s\n' "${walls[@]}" | sort -g | awk -v r="$rss" '
    { w[NR] = $1 }
    END { m = (NR % 2) ? w[(NR + 1) / 2] : (w[NR / 2] + w[NR / 2 + 1]) / 2; print m, r }'
}

# factors LINE: the number of irreducible factors in a result line (the
# leading coefficient and the multiplicities not counted).
factors() { tr -cd '(' <<<"$1" | wc -c; }

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
secs() { awk -v s="$1" 'BEGIN { printf (s < 10 ? "%.3f" : "%.1f"), s }'; }

header="| p | degree | factors | wall (s) | peak RSS (MiB) |"
rule="|---|---:|---:|---:|---:|"
if ((fft)); then
  header+=" --fft wall (s) | --fft peak RSS (MiB) |"
  rule+="---:|---:|"
fi
echo "kelbo $(git -C "$(dirname "$0")" describe --always --dirty 2>/dev/null || echo '?'), $(nproc) cores, $(date -u +%F)"
echo
echo "$header"
echo "$rule"

for p in $primes; do
  for d in $degrees; do
    input=$work/in-$p-$d
    "$gen" "$p" "$d" $((1000 * d + p % 1000)) >"$input"
    read -r wall rss < <(measure "$input" "$work/out")
    line=$(cat "$work/out")
    row="| $p | $d | $(factors "$line") | $(secs "$wall") | $(mib "$rss") |"
    if ((fft)); then
      if fft_accepts "$p" "$d"; then
        read -r fwall frss < <(measure "$input" "$work/out-fft" --fft)
        if [[ $(cat "$work/out-fft") != "$line" ]]; then
          echo "warning: --fft result differs for p=$p degree=$d" >&2
        fi
        row+=" $(secs "$fwall") | $(mib "$frss") |"
      else
        row+=" refused | |"
      fi
    fi
    echo "$row"
    if awk -v w="$wall" -v l="$limit" 'BEGIN { exit !(w > l) }'; then
      echo "(p=$p: degree $d took over ${limit} s, larger degrees skipped)" >&2
      break
    fi
  done
done
