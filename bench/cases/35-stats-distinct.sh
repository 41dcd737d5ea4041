# Statistics of column 0 (all 1,000,000 values distinct), which the main window computes right
# after every load, before the first rows show (sourced by bench/compare.sh). The reference counts
# the distinct values of the same column with cut | sort -u; the gridwren figure includes loading
# the file, and the goal for it is well under 0.15 s on a quiet machine.
distinct_reference_run() { cut -d, -f1 "$FILE" | sort -u | wc -l > "$WORK/distinct-count.out"; }
distinct_reference=$(median_seconds distinct_reference_run)
stats_distinct=$(median_seconds "$CLI" stats "$FILE" --column 0)
report "stats of column 0 (all distinct)" "$distinct_reference" "$stats_distinct" 0.25 \
  "peak $(peak_mib "$CLI" stats "$FILE" --column 0) MiB"
