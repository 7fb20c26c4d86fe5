#!/usr/bin/env bash
# Times whole factorizations of random dense monic polynomials over GF(P) as the
# degree grows, for kelbo on 1 and 8 threads and for the peers FLINT 3 and NTL,
# and appends one row per run to a tab-separated table:
#
#   system  threads  degree  seconds  peak_kib  status
#
# status: ok (the result line agrees with every other system's at that degree
# so far), differs, timeout, failed (exit status other than 0), skipped (the
# system timed out or failed at a smaller degree). Each run is done once: the
# large degrees take minutes.
#
#   bench/growth.sh [--only kelbo|peers] [--kelbo BINARY] [--table FILE]
#
#   --only kelbo   kelbo alone, KELBO_THREADS=1 then 8 at each degree, one after
#                  the other
#   --only peers   FLINT 3 and NTL alone, side by side, each on a core of its own
#   (neither)      kelbo, then the peers
#   --kelbo        the binary to time (default: build/kelbo)
#   --table        the table to append to (default: /tmp/growth.tsv). The inputs
#                  and the result lines are kept beside it in TABLE.d/, so the
#                  two halves, run at different moments into one table, are
#                  checked against each other.
#
# Environment:
#   DEGREES       degrees, ascending (default: "1000 3000 10000 30000 100000")
#   PRIME         the field (default: 65521)
#   TIMEOUT       seconds one process may take (default: 1800)
#   PEER_BIN      the peer drivers flint3_factor and ntl_factor
#                 (default: /tmp/peer-bench/bin, see ../shared/peer-bench)
#   CORES_KELBO1  taskset list for kelbo on 1 thread   (default: 11)
#   CORES_KELBO8  taskset list for kelbo on 8 threads  (default: 0-7)
#   CORE_FLINT3   taskset list for FLINT 3             (default: 12)
#   CORE_NTL      taskset list for NTL                 (default: 13)
#
# The polynomials come from bench/gen_growth.py (fixed seeds: the degrees the
# peer-bench suite also has are its own "rand-" cases). Wall time is taken
# around the pinned process; peak memory is /usr/bin/time's %M (left "-" when
# /usr/bin/time is missing).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
only=all
kelbo=build/kelbo
table=/tmp/growth.tsv
while (($#)); do
  case $1 in
    --only) only=${2:-}; shift 2 ;;
    --kelbo) kelbo=${2:-}; shift 2 ;;
    --table) table=${2:-}; shift 2 ;;
    -h | --help) sed -n '2,/^set /{/^set /d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) echo "growth.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done
case $only in
  all | kelbo | peers) ;;
  *) echo "growth.sh: --only takes kelbo or peers, not '$only'" >&2; exit 2 ;;
esac

degrees=$(tr ' ' '\n' <<<"${DEGREES:-1000 3000 10000 30000 100000}" | grep . | sort -n)
prime=${PRIME:-65521}
timeout_s=${TIMEOUT:-1800}
peer_bin=${PEER_BIN:-/tmp/peer-bench/bin}
cores_kelbo1=${CORES_KELBO1:-11}
cores_kelbo8=${CORES_KELBO8:-0-7}
core_flint3=${CORE_FLINT3:-12}
core_ntl=${CORE_NTL:-13}

need() { [[ -x $1 ]] || { echo "growth.sh: missing $1${2:+ ($2)}" >&2; exit 1; }; }
if [[ $only != peers ]]; then
  need "$kelbo" "build it: cmake -S . -B build && cmake --build build --target kelbo"
  kelbo=$(cd "$(dirname "$kelbo")" && pwd)/$(basename "$kelbo")
fi
if [[ $only != kelbo ]]; then
  need "$peer_bin/flint3_factor" "see ../shared/peer-bench/README.md"
  need "$peer_bin/ntl_factor" "see ../shared/peer-bench/README.md"
fi
memtool=/usr/bin/time
[[ -x $memtool ]] || { memtool=; echo "growth.sh: no /usr/bin/time, peak memory left out" >&2; }

store=${table%.tsv}.d
mkdir -p "$store/cases" "$store/results" || exit 1
lock=$store/lock
[[ -s $table ]] || printf 'system\tthreads\tdegree\tseconds\tpeak_kib\tstatus\n' >>"$table"

for d in $degrees; do
  [[ -s $store/cases/rand-p$prime-n$d.txt ]] || /usr/bin/python3 "$here/gen_growth.py" "$prime" "$d" "$store/cases" || exit 1
done

log() { echo "$(date +%T) $*" >&2; }

# record SYSTEM THREADS DEGREE SECONDS KIB STATUS: one row of the table.
record() {
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$table"
  log "$1 threads=$2 degree=$3: $6 ${4}s ${5}KiB"
}

# run SYSTEM THREADS DEGREE CORES INPUT COMMAND...: times COMMAND, checks its
# result line against the other systems' at that degree and records the row.
# INPUT "stdin": the kelbo case on standard input; "file": the peers' case file
# named as the last argument. Returns 1 when the run did not finish in time or
# failed.
run() {
  local system=$1 threads=$2 d=$3 cores=$4 input=$5
  shift 5
  local name=$system-t$threads-n$d
  local out=$store/results/$name.running err=$store/results/$name.err mem=$store/results/$name.mem
  local case=$store/cases/rand-p$prime-n$d stdin=/dev/null start end secs kib=- rc status=ok other
  if [[ $input == stdin ]]; then stdin=$case.kelbo; else set -- "$@" "$case.txt"; fi
  local timed=(timeout -k 10 "$timeout_s" "$@")
  [[ -n $memtool ]] && timed=("$memtool" -f %M -o "$mem" "${timed[@]}")
  log "$name: start on cores $cores"
  start=$(date +%s.%N)
  taskset -c "$cores" "${timed[@]}" <"$stdin" >"$out" 2>"$err"
  rc=$?
  end=$(date +%s.%N)
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  [[ -n $memtool && -s $mem ]] && kib=$(tail -n 1 "$mem")
  if ((rc == 124 || rc == 137)); then
    status=timeout
  elif ((rc != 0)) || [[ ! -s $out ]]; then
    status=failed
  fi
  local finished=0
  [[ $status == ok ]] && finished=1
  # Under the lock, so that of two systems finishing together the second
  # always sees the first's result.
  (
    flock 9
    if [[ $status == ok ]]; then
      for other in "$store/results/"*-n"$d".out; do
        [[ -e $other ]] || continue
        cmp -s "$out" "$other" || { status=differs; log "$name: result differs from $(basename "$other")"; }
      done
    fi
    case $status in
      ok) mv -f "$out" "$store/results/$name.out" ;;
      differs) mv -f "$out" "$store/results/$name.differs" ;;
      *) rm -f "$out" ;;
    esac
    record "$system" "$threads" "$d" "$secs" "$kib" "$status"
  ) 9>>"$lock"
  ((finished))
}

skip() { (flock 9; record "$1" "$2" "$3" - - skipped) 9>>"$lock"; }

# series SYSTEM THREADS CORES INPUT COMMAND...: every degree in turn, those
# after a timeout or a failure recorded as skipped.
series() {
  local system=$1 threads=$2 cores=$3 input=$4 d dead=''
  shift 4
  for d in $degrees; do
    if [[ -n $dead ]]; then
      skip "$system" "$threads" "$d"
    else
      run "$system" "$threads" "$d" "$cores" "$input" "$@" || dead=1
    fi
  done
}

# kelbo on 1 and 8 threads one after the other at each degree, so that the two
# see the machine at the same moment and neither disturbs the other.
kelbo_half() {
  log "kelbo: $kelbo ($(git -C "$(dirname "$kelbo")" describe --always --dirty 2>/dev/null || echo '?'))"
  local d dead1='' dead8=''
  for d in $degrees; do
    if [[ -n $dead1 ]]; then
      skip kelbo 1 "$d"
    else
      run kelbo 1 "$d" "$cores_kelbo1" stdin env KELBO_THREADS=1 "$kelbo" || dead1=1
    fi
    if [[ -n $dead8 ]]; then
      skip kelbo 8 "$d"
    else
      run kelbo 8 "$d" "$cores_kelbo8" stdin env KELBO_THREADS=8 "$kelbo" || dead8=1
    fi
  done
}

# The peers side by side, each on its own core and on one thread (their
# drivers' thread variables cleared).
peers_half() {
  series flint3 1 "$core_flint3" file env -u FLINT_THREADS "$peer_bin/flint3_factor" &
  local flint=$!
  series ntl 1 "$core_ntl" file env -u NTL_THREADS "$peer_bin/ntl_factor" &
  local ntl=$!
  wait "$flint" "$ntl"
}

[[ $only != peers ]] && kelbo_half
[[ $only != kelbo ]] && peers_half
log "table: $table"
