# Other encodings and compressed files: the same rows in Windows-1252 (names with accents, made
# with iconv) and UTF-16 LE against the UTF-8 load, and each compressed copy against its own tool
# decompressing into `wc -l`. The transcoded loads must give byte-identical `rows` output.
work=$(mktemp -d)
accented="$work/accented.csv"
# The sample with accented names: every "a" in the carrier names becomes "á", every "o" "ö".
sed -e '2,$s/FedEx/FédEx/; 2,$s/Maersk/Mærsk/; 2,$s/customs hold/douane (höld)/' "$FILE" > "$accented"
iconv -f UTF-8 -t WINDOWS-1252 "$accented" > "$work/cp1252.csv"
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$accented"; } > "$work/utf16.csv"
utf8=$(median_seconds "$CLI" info "$accented")
report "Windows-1252 load (info)" "$utf8" "$(median_seconds "$CLI" info "$work/cp1252.csv")" 2.0
report "UTF-16 LE load (info)" "$utf8" "$(median_seconds "$CLI" info "$work/utf16.csv")" 2.5
"$CLI" rows "$accented" > "$work/rows.utf8"
for variant in cp1252 utf16; do
  "$CLI" rows "$work/$variant.csv" > "$work/rows.$variant"
  cmp -s "$work/rows.utf8" "$work/rows.$variant" && echo "  $variant rows: identical" || echo "  $variant rows: DIFFERENT"
done
rm -f "$work/rows."* "$work/cp1252.csv" "$work/utf16.csv"

gzip -6 -c "$FILE" > "$work/f.csv.gz"
zstd -q -c "$FILE" > "$work/f.csv.zst"
bzip2 -c "$FILE" > "$work/f.csv.bz2"
xz -T0 -c "$FILE" > "$work/f.csv.xz"
plain_peak=$(peak_mib "$CLI" info "$FILE")
ours=$(median_seconds "$CLI" info "$work/f.csv.gz")
report ".gz load vs igzip -dc | wc -l" "$(median_seconds bash -c "igzip -dc '$work/f.csv.gz' | wc -l")" "$ours" 1.3 \
  "peak $(peak_mib "$CLI" info "$work/f.csv.gz") MiB (plain $plain_peak MiB + 64)"
report ".gz load vs gzip -dc | wc -l" "$(median_seconds bash -c "gzip -dc '$work/f.csv.gz' | wc -l")" "$ours" 0.4
report ".zst load vs zstd -dc | wc -l" "$(median_seconds bash -c "zstd -dc '$work/f.csv.zst' | wc -l")" \
  "$(median_seconds "$CLI" info "$work/f.csv.zst")" 1.3 "peak $(peak_mib "$CLI" info "$work/f.csv.zst") MiB"
report ".bz2 load vs bzip2 -dc | wc -l" "$(median_seconds bash -c "bzip2 -dc '$work/f.csv.bz2' | wc -l")" \
  "$(median_seconds "$CLI" info "$work/f.csv.bz2")" 1.0
report ".xz load vs xz -dc | wc -l" "$(median_seconds bash -c "xz -dc '$work/f.csv.xz' | wc -l")" \
  "$(median_seconds "$CLI" info "$work/f.csv.xz")" 1.0
rm -rf "$work"
