# Loading: one pass over the bytes against `wc -l`, which only counts line feeds, timed twice:
#  - back to back, as every other case runs (target <= 1.3x wc -l);
#  - after an idle pause of LOAD_IDLE_SECONDS (default 6) before each run, of gridwren and of
#    `wc -l` alike (target <= 1.5x). A user's first open always comes after idle, and idle is what
#    back-to-back runs never see: the CPUs drop to a low frequency and a virtual machine may hand
#    freed memory back to its host, so the first pages a process touches afterwards cost more.
#    Six seconds is past the few seconds after which the slowdown was seen to set in, and keeps
#    the case under two minutes at the default runs.
# The page cache stays warm either way: the pause measures the process, not the disk.
# Both are timed twice more after the file's cached pages were dropped and read back from disk,
# as after a restart. How the pages came into the cache matters to a mapping: read back, the
# kernel holds the file in 2 MiB folios that the mapping takes whole; as written by `sample` in
# 1 MiB pieces, it holds small folios, and on a virtual machine each of their 4 KiB entries
# costs a trip through the hypervisor the first time a process reads it. Later cases run on the
# read-back pages.
# Also reported: peak and anonymous memory of a load (budget: 12 bytes per row + 64 MiB of
# anonymous memory; the file's own pages belong to the page cache when they are mapped).
LOAD_IDLE_SECONDS=${LOAD_IDLE_SECONDS:-6}

# after_idle_seconds CMD...: the median wall time of RUNS runs of CMD, each after the pause.
after_idle_seconds() { PAUSE_SECONDS="$LOAD_IDLE_SECONDS" median_seconds "$@"; }

# anonymous_mib CMD...: the peak anonymous resident memory (RssAnon) of one run of CMD, in MiB,
# sampled from /proc while it runs.
anonymous_mib() {
  "$@" > /dev/null 2>&1 &
  local pid=$! peak=0 now
  while kill -0 "$pid" 2> /dev/null; do
    now=$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status" 2> /dev/null || echo 0)
    [[ -n "$now" && "$now" -gt "$peak" ]] && peak=$now
    sleep 0.01
  done
  wait "$pid" || true
  awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }'
}

floor=$(median_seconds wc -l "$FILE")
load=$(median_seconds "$CLI" info "$FILE")
rows_in_file=$(( $(wc -l < "$FILE") - 1 ))
budget=$(awk -v r="$rows_in_file" 'BEGIN { printf "%.1f", 12 * r / 1048576 + 64 }')
report "load CSV (info), back to back" "$floor" "$load" 1.3 \
  "peak $(peak_mib "$CLI" info "$FILE") MiB, anonymous $(anonymous_mib "$CLI" info "$FILE") MiB (budget $budget MiB)"
idle_floor=$(after_idle_seconds wc -l "$FILE")
idle_load=$(after_idle_seconds "$CLI" info "$FILE")
report "load CSV (info), ${LOAD_IDLE_SECONDS} s idle first" "$idle_floor" "$idle_load" 1.5

# The same after the file's pages were dropped (dd's nocache advice) and read back from disk.
dd if="$FILE" iflag=nocache count=0 status=none
cat "$FILE" > /dev/null
floor=$(median_seconds wc -l "$FILE")
load=$(median_seconds "$CLI" info "$FILE")
report "load CSV (info), read back from disk, back to back" "$floor" "$load" 1.3
idle_floor=$(after_idle_seconds wc -l "$FILE")
idle_load=$(after_idle_seconds "$CLI" info "$FILE")
report "load CSV (info), read back from disk, ${LOAD_IDLE_SECONDS} s idle first" "$idle_floor" "$idle_load" 1.5
