# Window (offscreen): the first frame showing a loaded file's rows against the CLI's load of the
# same file (target: at most load + 0.1 s), and the longest GUI-thread stall while the window
# filters and sorts the file (target: under 16 ms).
window_out=$("$BUILD_DIR/bench/window_bench" "$FILE" "$RUNS" 2>/dev/null)
window_load=$(median_seconds "$CLI" info "$FILE")
window_first=$(awk '/^first_frame_ms/ { printf "%.4f", $2 / 1000 }' <<< "$window_out")
window_stall=$(awk '/^stall_max_ms/ { print $2 }' <<< "$window_out")
printf '%-34s reference %8.4f s   gridwren %8.4f s   (target <= reference + 0.1 s) %s\n' \
  "window first frame (load)" "$window_load" "$window_first" \
  "$(awk -v f="$window_first" -v l="$window_load" 'BEGIN { print (f <= l + 0.1) ? "ok" : "OVER" }')"
printf '%-34s longest GUI-thread stall %.1f ms (target < 16 ms)\n' "window filter/sort" "$window_stall"
grep -E '^frame_after_install_ms|^stall_max_cpu_ms' <<< "$window_out" | sed 's/^/window: /'
# The window profiles column 0 in the load run before it shows the rows, so the engine work the
# first frame waits for is what `stats --column 0` does.
window_engine=$(median_seconds "$CLI" stats "$FILE" --column 0)
printf '%-34s reference %8.4f s   gridwren %8.4f s   (window overhead %.1f ms)\n' \
  "window first frame (load+stats 0)" "$window_engine" "$window_first" \
  "$(awk -v f="$window_first" -v e="$window_engine" 'BEGIN { print (f - e) * 1000 }')"
# Table (offscreen): page steps over the same file (target p99 < 8 ms) and the reloads of a new
# row list, a search's short list and every row again (target < 16 ms each).
table_out=$("$BUILD_DIR/bench/table_scroll_bench" "$FILE" 2>/dev/null)
grep -E '^step time|^reload of' <<< "$table_out" | sed 's/^/table: /'
