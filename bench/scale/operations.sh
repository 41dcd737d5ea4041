# The operations at scale (sourced by `bench/compare.sh BUILD_DIR --10m` on a 10,000,000-row
# file), each against the reference command and target ratio it is held to there. Every gridwren
# figure is a whole process, loading included.
#  - regex search against grep -E of the same rows: at most 1.0x;
#  - statistics of the all-distinct column 0 against the load alone (info): at most 2x;
#  - a numeric sort against GNU sort: at most 0.08x;
#  - a keyed diff (1% changed, 0.5% removed, 0.5% added) against GNU diff: at most 0.3x;
#  - a plain search against grep -c -i -F: at most 0.5x;
#  - an export of every row against a dd copy that syncs like the export does: at most 1.15x.

regex_reference_run() { LC_ALL=C grep -c -E '(^|,)9007[^,]*5(,|$)' "$FILE" > "$WORK/regex-count.out"; }
regex_reference=$(scaled regex_reference_run)
regex=$(scaled "$CLI" count "$FILE" --search '^9007.*5$' --regex)
report "regex ^9007.*5\$ (vs grep -E)" "$regex_reference" "$regex" 1.0 \
  "($("$CLI" count "$FILE" --search '^9007.*5$' --regex) rows, grep $(cat "$WORK/regex-count.out"))"

info_only=$(scaled "$CLI" info "$FILE")
stats_zero=$(scaled "$CLI" stats "$FILE" --column 0)
info_peak=$(peak_mib "$CLI" info "$FILE")
# per_row_above PEAK_MIB: bytes per row above the load's peak.
per_row_above() { awk -v p="$1" -v l="$info_peak" -v r="$ROWS" 'BEGIN { printf "%.1f", (p - l) * 1048576 / r }'; }
stats_peak=$(peak_mib "$CLI" stats "$FILE" --column 0)
report "stats --column 0 (vs info)" "$info_only" "$stats_zero" 2 \
  "peak $stats_peak MiB, load $info_peak MiB: $(per_row_above "$stats_peak") bytes/row above (target <= 32)"

sort_reference=$(scaled sort -t, -k8,8 -n "$FILE")
sort_ours=$(scaled "$CLI" rows "$FILE" --sort 7 --limit 1)
sort_peak=$(peak_mib "$CLI" rows "$FILE" --sort 7 --limit 10)
report "sort by column 7 (vs GNU sort)" "$sort_reference" "$sort_ours" 0.08 \
  "peak of --limit 10 $sort_peak MiB: $(per_row_above "$sort_peak") bytes/row above the load (target <= 16)"

SCALE_MODIFIED="$WORK/modified_$ROWS.csv"
write_modified_copy "$FILE" "$SCALE_MODIFIED"
cat "$SCALE_MODIFIED" > /dev/null
gnu_diff_run() { diff "$FILE" "$SCALE_MODIFIED" > "$WORK/gnu-diff.out" || true; }
diff_reference=$(scaled gnu_diff_run)
diff_ours=$(scaled "$CLI" diff "$FILE" "$SCALE_MODIFIED" --key shipment_id)
report "diff --key shipment_id (vs GNU diff)" "$diff_reference" "$diff_ours" 0.3 \
  "peak $(peak_mib "$CLI" diff "$FILE" "$SCALE_MODIFIED" --key shipment_id) MiB, GNU diff $(peak_mib diff "$FILE" "$SCALE_MODIFIED") MiB (target <= GNU diff's)"
rm -f "$SCALE_MODIFIED" "$WORK/gnu-diff.out"

plain_reference_run() { grep -c -i -F "customs hold" "$FILE" > "$WORK/grep-count.out"; }
plain_reference=$(scaled plain_reference_run)
plain=$(scaled "$CLI" count "$FILE" --search "customs hold")
report "search 'customs hold' (vs grep -F)" "$plain_reference" "$plain" 0.5

copy_reference=$(scaled dd if="$FILE" of="$WORK/copy.csv" bs=4M conv=fsync status=none)
export_ours=$(scaled "$CLI" export "$FILE" --output "$WORK/export.csv")
report "export CSV (vs dd bs=4M conv=fsync)" "$copy_reference" "$export_ours" 1.15 \
  "peak $(peak_mib "$CLI" export "$FILE" --output "$WORK/export.csv") MiB"
rm -f "$WORK/copy.csv" "$WORK/export.csv"
