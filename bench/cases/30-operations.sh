# Dataset operations, whole processes side by side in one run (sourced by bench/compare.sh):
#  - a plain ASCII search against grep -c -i -F (target <= 2x);
#  - a numeric sort of all rows, the first ten rows of that order, and the statistics of the same
#    column, against sort -n on that column (target <= 0.25x each; the first ten's peak memory
#    beside the load's);
#  - a regular-expression search, reported in rows per second.
# Every gridwren figure includes loading the file.
sort_reference=$(median_seconds sort -t, -k8,8 -n "$FILE")

# GNU grep stops at the first match when its output is /dev/null (as -q does), so the reference
# writes its count to a file, as a script reading the count would.
grep_count_to_file() { grep -c -i -F "customs hold" "$FILE" > "$WORK/grep-count.out"; }
search_reference=$(median_seconds grep_count_to_file)
search=$(median_seconds "$CLI" count "$FILE" --search "customs hold")
report "search 'customs hold' (count)" "$search_reference" "$search" 2 \
  "($("$CLI" count "$FILE" --search "customs hold") rows)"

# The last row of the order needs every row sorted; the first ten only a bounded heap per range.
last_row=(rows "$FILE" --sort 7 --offset $((ROWS - 1)) --limit 1)
sort_numeric=$(median_seconds "$CLI" "${last_row[@]}")
report "sort by column 7 (the last row)" "$sort_reference" "$sort_numeric" 0.25 \
  "peak $(peak_mib "$CLI" "${last_row[@]}") MiB"
first_ten=$(median_seconds "$CLI" rows "$FILE" --sort 7 --limit 10)
report "first 10 by column 7 (rows --limit 10)" "$sort_reference" "$first_ten" 0.25 \
  "peak $(peak_mib "$CLI" rows "$FILE" --sort 7 --limit 10) MiB, info $(peak_mib "$CLI" info "$FILE") MiB"

stats_numeric=$(median_seconds "$CLI" stats "$FILE" --column 7)
report "stats of column 7" "$sort_reference" "$stats_numeric" 0.25 \
  "peak $(peak_mib "$CLI" stats "$FILE" --column 7) MiB"

load_only=$(median_seconds "$CLI" info "$FILE")
regex=$(median_seconds "$CLI" count "$FILE" --search '^9007.*5$' --regex)
awk -v rows="$ROWS" -v total="$regex" -v load="$load_only" 'BEGIN {
  printf "%-34s gridwren %8.4f s (load %.4f s)   %.0f rows/s including load, %.0f rows/s matching\n",
    "regex search ^9007.*5$ (count)", total, load, rows / total, rows / (total - load) }'
