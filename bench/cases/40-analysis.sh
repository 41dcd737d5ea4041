# Analysis engines against standard tools, on the same generated file (SQL: 45-sql.sh).
#
# diff:   `gridwren-cli diff` of the file against a copy with 1% of rows changed, 0.5% removed
#         and 0.5% added, against GNU diff of the two files (no time target; peak memory is
#         reported beside the two files' size and GNU diff's peak, the memory target).
# export: `gridwren-cli export` of every row to CSV, formula protection on, against the `wc -l`
#         floor. Target: at most 3x.
# The diff runs take seconds each, so they use ANALYSIS_RUNS (default 3) runs.
ANALYSIS_RUNS=${ANALYSIS_RUNS:-3}

MODIFIED="$WORK/modified_$ROWS.csv"
[[ -f "$MODIFIED" ]] || write_modified_copy "$FILE" "$MODIFIED"
gnu_diff=$(RUNS=$ANALYSIS_RUNS median_seconds diff "$FILE" "$MODIFIED")
our_diff=$(RUNS=$ANALYSIS_RUNS median_seconds "$CLI" diff "$FILE" "$MODIFIED")
report "diff 1%/0.5%/0.5% (vs GNU diff)" "$gnu_diff" "$our_diff" "-" \
  "peak $(peak_mib "$CLI" diff "$FILE" "$MODIFIED") MiB (target <= GNU diff's $(peak_mib diff "$FILE" "$MODIFIED") MiB) for $(file_mib "$FILE") + $(file_mib "$MODIFIED") MiB of files"

wc_floor=$(median_seconds wc -l "$FILE")
our_export=$(median_seconds "$CLI" export "$FILE" --output "$WORK/export.csv")
report "export CSV, protected (vs wc -l)" "$wc_floor" "$our_export" 3 \
  "peak $(peak_mib "$CLI" export "$FILE" --output "$WORK/export.csv") MiB"
# The export writes durably (fsync before the rename), so the floor that matters beside wc -l is
# copying the same bytes with an fsync (target: at most 1.15x).
copy_floor=$(median_seconds dd if="$FILE" of="$WORK/copy.csv" bs=4M conv=fsync status=none)
report "export CSV (vs dd bs=4M conv=fsync)" "$copy_floor" "$our_export" 1.15
rm -f "$WORK/copy.csv"
