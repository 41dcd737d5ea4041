# The quote-heavy file (sourced by bench/compare.sh): the same rows with a byte-order mark, every
# text column quoted, and two more columns of non-ASCII names and notes holding delimiters,
# doubled quotes, line breaks and unquoted inch marks (bench/make_quoted_sample.py). Load, search,
# sort and statistics against the same references as the plain file.
QUOTED_FILE="$WORK/quoted_${ROWS}.csv"
if [[ ! -f "$QUOTED_FILE" ]]; then
  python3 bench/make_quoted_sample.py "$FILE" "$QUOTED_FILE.tmp"
  mv "$QUOTED_FILE.tmp" "$QUOTED_FILE"
fi
cat "$QUOTED_FILE" > /dev/null
echo "Quoted file: $QUOTED_FILE ($(file_mib "$QUOTED_FILE") MiB, $ROWS rows, $(wc -l < "$QUOTED_FILE") lines)"

quoted_floor=$(median_seconds wc -l "$QUOTED_FILE")
quoted_load=$(median_seconds "$CLI" info "$QUOTED_FILE")
report "quoted: load (info)" "$quoted_floor" "$quoted_load" 2 \
  "peak $(peak_mib "$CLI" info "$QUOTED_FILE") MiB ($("$CLI" info "$QUOTED_FILE" | sed -E 's/.*"rowCount":([0-9]+).*/\1/') rows)"

quoted_grep() { grep -c -i -F "customs hold" "$QUOTED_FILE" > "$WORK/grep-count.out"; }
quoted_search_reference=$(median_seconds quoted_grep)
quoted_search=$(median_seconds "$CLI" count "$QUOTED_FILE" --search "customs hold")
report "quoted: search 'customs hold'" "$quoted_search_reference" "$quoted_search" 2 \
  "($("$CLI" count "$QUOTED_FILE" --search "customs hold") rows)"

quoted_sort_reference=$(median_seconds sort -t, -k8,8 -n "$QUOTED_FILE")
quoted_sort=$(median_seconds "$CLI" rows "$QUOTED_FILE" --sort 7 --limit 1)
report "quoted: sort by column 7" "$quoted_sort_reference" "$quoted_sort" 0.25
quoted_stats=$(median_seconds "$CLI" stats "$QUOTED_FILE" --column 7)
report "quoted: stats of column 7" "$quoted_sort_reference" "$quoted_stats" 0.25

quoted_distinct_run() { cut -d, -f1 "$QUOTED_FILE" | sort -u | wc -l > "$WORK/distinct-count.out"; }
quoted_distinct_reference=$(median_seconds quoted_distinct_run)
quoted_stats_distinct=$(median_seconds "$CLI" stats "$QUOTED_FILE" --column 0)
report "quoted: stats of column 0" "$quoted_distinct_reference" "$quoted_stats_distinct" 0.25
