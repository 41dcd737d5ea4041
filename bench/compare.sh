#!/usr/bin/env bash
# Times gridwren-cli against standard tools on the same generated file, in one run.
#
#   bash bench/compare.sh [BUILD_DIR]      (or: make bench)
#   BENCH_CASES=45-sql BENCH_ROWS=10000000 bash bench/compare.sh build   (some cases, another size)
#   bash bench/compare.sh build --10m      (the operations at 10,000,000 rows: bench/scale/)
#   BENCH_ROWS=1000000 bash bench/compare.sh build --10m   (the same cases at another size)
#   BENCH_CASES=compression bash bench/compare.sh build --10m   (some of bench/scale/ only)
#
# Generates a 1,000,000-row logistics CSV with `gridwren-cli sample`, warms the page cache, then
# runs every case in bench/cases/ in name order. Each case times whole processes several times
# and prints the medians, their ratio against the case's reference command, and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(cd "${1:-build}" && pwd)
CLI="$BUILD_DIR/gridwren-cli"
SCALE_MODE=false
[[ "${2:-}" == "--10m" ]] && SCALE_MODE=true
ROWS=${BENCH_ROWS:-1000000}
RUNS=${BENCH_RUNS:-7}
if $SCALE_MODE; then
  ROWS=${BENCH_ROWS:-10000000}
  RUNS=${BENCH_RUNS:-3}
fi
WORK=${BENCH_DIR:-bench/out}
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
FILE="$WORK/sample_${ROWS}.csv"

if $SCALE_MODE && [[ ! -f "$FILE" ]]; then
  trap 'rm -f "$FILE"' EXIT  # 942 MB: generated for this run only
fi
[[ -f "$FILE" ]] || "$CLI" sample --rows "$ROWS" --output "$FILE"
cat "$FILE" > /dev/null

# median_seconds CMD...: the median wall time of RUNS runs of CMD (output discarded).
# With PAUSE_SECONDS set, each run waits that long first (a first open after idle).
median_seconds() {
  local times=()
  for ((run = 0; run < RUNS; run++)); do
    [[ -n "${PAUSE_SECONDS:-}" ]] && sleep "$PAUSE_SECONDS"
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { printf "%.4f", a[int((NR + 1) / 2)] }'
}

# median_cpu_seconds CMD...: the median user + system CPU time of RUNS runs of CMD, every thread
# and child included: on a shared machine it moves less than the wall time.
median_cpu_seconds() {
  local times=() record
  record=$(mktemp)
  for ((run = 0; run < RUNS; run++)); do
    /usr/bin/time -o "$record" -f '%U %S' "$@" > /dev/null 2>&1
    times+=("$(tail -n 1 "$record" | awk '{ print $1 + $2 }')")
  done
  rm -f "$record"
  printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { printf "%.2f", a[int((NR + 1) / 2)] }'
}

# peak_mib CMD...: the peak resident memory of one run of CMD, in MiB.
peak_mib() {
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
}

# report NAME REFERENCE_SECONDS OURS_SECONDS TARGET_RATIO [EXTRA]: one result line.
report() {
  local ratio
  ratio=$(echo "$3 / $2" | bc -l)
  printf '%-34s reference %8.4f s   gridwren %8.4f s   ratio %6.3f (target <= %s) %s\n' \
    "$1" "$2" "$3" "$ratio" "$4" "${5:-}"
}

file_mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# write_modified_copy SOURCE DEST: the diff benchmarks' changed copy. Data row n: every 200th
# removed, every 100th (offset 50) changed, and after every 200th (offset 100) a new row with a
# new key (1 % changed, 0.5 % removed, 0.5 % added).
write_modified_copy() {
  awk -F, -v OFS=, 'NR == 1 { print; next }
    { n = NR - 1
      if (n % 200 == 0) next
      if (n % 100 == 50) $6 = "Changed"
      print
      if (n % 200 == 100) { $1 = "N" $1; print } }' "$1" > "$2"
}

# scaled CMD...: median_seconds with the scale cases' count of runs (SCALE_RUNS, default 3).
SCALE_RUNS=${SCALE_RUNS:-3}
scaled() { RUNS=$SCALE_RUNS median_seconds "$@"; }

echo "File: $FILE ($(file_mib "$FILE") MiB, $ROWS rows), $RUNS runs per command, medians"
if $SCALE_MODE && [[ -n "${BENCH_CASES:-}" ]]; then
  for scale_script in bench/scale/${BENCH_CASES}.sh; do
    # shellcheck source=/dev/null
    source "$scale_script"
  done
  exit 0
fi
if $SCALE_MODE; then
  # shellcheck source=/dev/null
  source bench/cases/10-load.sh
  # shellcheck source=/dev/null
  source bench/scale/operations.sh
  # shellcheck source=/dev/null
  source bench/cases/46-sql-duckdb.sh
  # shellcheck source=/dev/null
  source bench/scale/slice.sh
  # shellcheck source=/dev/null
  source bench/scale/compression.sh
  exit 0
fi
for case_script in bench/cases/${BENCH_CASES:-*}.sh; do
  # shellcheck source=/dev/null
  source "$case_script"
done
