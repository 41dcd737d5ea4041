# Statistics of column 0 (all 1,000,000 values distinct), which the main window computes right
# after every load, before the first rows show (sourced by bench/compare.sh). The reference counts
# the distinct values of the same column with cut | sort -u; the gridwren figure includes loading
# the file, and the goal for it is well under 0.15 s on a quiet machine.
distinct_reference_run() { cut -d, -f1 "$FILE" | sort -u | wc -l > "$WORK/distinct-count.out"; }
distinct_reference=$(median_seconds distinct_reference_run)
stats_distinct=$(median_seconds "$CLI" stats "$FILE" --column 0)
# Memory: the peak above the load's own (`info`), per row; target at most 32 bytes.
stats_peak_kib=$(/usr/bin/time -f '%M' "$CLI" stats "$FILE" --column 0 2>&1 >/dev/null | tail -n 1)
load_peak_kib=$(/usr/bin/time -f '%M' "$CLI" info "$FILE" 2>&1 >/dev/null | tail -n 1)
report "stats of column 0 (all distinct)" "$distinct_reference" "$stats_distinct" 0.25 \
  "peak $(awk -v k="$stats_peak_kib" 'BEGIN { printf "%.1f", k / 1024 }') MiB, $(awk -v s="$stats_peak_kib" -v l="$load_peak_kib" -v r="$ROWS" 'BEGIN { printf "%.1f", (s - l) * 1024 / r }') B/row above info (target <= 32)"
