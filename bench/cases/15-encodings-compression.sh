# Other encodings and compressed files: the same rows in Windows-1252 (names with accents, made
# with iconv) and UTF-16 LE against the UTF-8 load, and each compressed copy against its own tool
# decompressing into `wc -l` (bench/compression-cases.sh). The transcoded loads must give byte-identical `rows` output.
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

# shellcheck source=/dev/null
source bench/compression-cases.sh
compression_cases "$work"
rm -rf "$work"
