#!/usr/bin/env bash
# Runs gridwren-cli on a CSV larger than the machine's memory, then deletes it.
#
#   bash bench/bigfile.sh [BUILD_DIR]
#   BIGFILE_FACTOR=1.3 BIGFILE_DIR=/var/tmp bash bench/bigfile.sh build
#
# Builds a CSV of BIGFILE_FACTOR (default 1.3) times the physical memory from copies of a
# generated 1,000,000-row sample, when the disk holds it with 2 GiB to spare. Without room, it
# builds the largest file that fits and runs each command under a memory limit of file/1.3 (a
# systemd scope with MemoryMax), so the file is still larger than the memory the process may
# have. For `wc -l` (the cost of reading the file once), `info`, `count` (no filter), `count --search` and `rows --offset N --limit 10` it
# prints wall time, peak resident memory (file pages of the mapping included) and the peak of
# anonymous memory alone (what the process owns: row index, results).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(cd "${1:-build}" && pwd)
CLI="$BUILD_DIR/gridwren-cli"
FACTOR=${BIGFILE_FACTOR:-1.3}
WORK=${BIGFILE_DIR:-bench/out}
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
FILE="$WORK/bigfile.csv"
CHUNK="$WORK/bigfile_chunk.csv"
BODY="$WORK/bigfile_body.csv"
trap 'rm -f "$FILE" "$CHUNK" "$BODY" "$WORK"/bigfile.{out,err,time}' EXIT

gib() { awk -v b="$1" 'BEGIN { printf "%.1f GiB", b / 1073741824 }'; }

memory=$(awk '/^MemTotal:/ { print $2 * 1024 }' /proc/meminfo)
wanted=$(awk -v m="$memory" -v f="$FACTOR" 'BEGIN { printf "%.0f", m * f }')
free_bytes=$(( $(df --output=avail -k "$WORK" | tail -n 1) * 1024 ))
margin=$(( 2 << 30 ))
limit=""
if (( free_bytes >= wanted + margin )); then
  target=$wanted
else
  target=$(( free_bytes - margin ))
  (( target > 0 )) || { echo "no room on $WORK for a large file ($(gib "$free_bytes") free)"; exit 1; }
  limit=$(awk -v t="$target" 'BEGIN { printf "%.0f", t / 1.3 }')
  command -v systemd-run > /dev/null || { echo "no room for $(gib "$wanted") and no systemd-run for a memory limit"; exit 1; }
fi

"$CLI" sample --rows 1000000 --output "$CHUNK"
tail -n +2 "$CHUNK" > "$BODY"
chunk_size=$(stat -c %s "$CHUNK")
body_size=$(stat -c %s "$BODY")
copies=$(( (target - chunk_size + body_size - 1) / body_size ))
echo "Writing $(gib $(( chunk_size + copies * body_size ))) to $FILE ($(gib "$memory") of memory, $(gib "$free_bytes") free on disk)"
start=$(date +%s.%N)
{ cat "$CHUNK"; for ((copy = 0; copy < copies; copy++)); do cat "$BODY"; done; } > "$FILE"
rm -f "$CHUNK" "$BODY"
rows=$(( (copies + 1) * 1000000 ))
echo "$rows rows written in $(echo "$(date +%s.%N) - $start" | bc -l | xargs printf '%.0f') s"

# measure LABEL CMD...: wall time, peak RSS and peak anonymous RSS of one run, and its output.
measure() {
  local label=$1
  shift
  local run=("$@")
  [[ -n "$limit" ]] && run=(systemd-run --quiet --scope -p "MemoryMax=$limit" "$@")
  /usr/bin/time -f '%e %M' -o "$WORK/bigfile.time" "${run[@]}" > "$WORK/bigfile.out" 2> "$WORK/bigfile.err" &
  local timer=$! pid="" anon=0 sample status=0
  while kill -0 "$timer" 2> /dev/null; do
    [[ -z "$pid" ]] && pid=$(pgrep -f -n "^$1 " || true)
    if [[ -n "$pid" ]]; then
      sample=$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status" 2> /dev/null || true)
      [[ -n "$sample" ]] && (( sample > anon )) && anon=$sample
    fi
    sleep 0.05
  done
  wait "$timer" || status=$?
  local seconds kib
  read -r seconds kib < <(tail -n 1 "$WORK/bigfile.time")
  printf '%-36s %8.1f s   peak RSS %7.0f MiB   anonymous %6.0f MiB   exit %d   %s\n' "$label" "$seconds" \
    "$(echo "$kib / 1024" | bc -l)" "$(echo "$anon / 1024" | bc -l)" "$status" \
    "$(head -c 120 "$WORK/bigfile.out" | tr '\n' ' ')$(head -c 200 "$WORK/bigfile.err")"
}

[[ -n "$limit" ]] && echo "Each command runs with MemoryMax=$(gib "$limit")"
measure "wc -l (reference: one read)" wc -l "$FILE"
measure "info" "$CLI" info "$FILE"
measure "count (no filter)" "$CLI" count "$FILE"
measure "count --search \"customs hold\"" "$CLI" count "$FILE" --search "customs hold"
measure "rows --offset $(( rows / 2 )) --limit 10" "$CLI" rows "$FILE" --offset $(( rows / 2 )) --limit 10
