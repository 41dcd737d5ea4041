# Compressed copies of $FILE loaded by `info` against their own tool decompressing into `wc -l`:
# wall time (median of $RUNS), CPU time (user + system, every thread) and the peak memory against
# the plain load's. Sourced by bench/cases/15-encodings-compression.sh (1,000,000 rows) and
# bench/scale/compression.sh (10,000,000 rows); needs compare.sh's helpers.
#
# compression_cases WORK [single-stream-bzip2]: WORK is a scratch folder; the second argument,
# when "yes", adds the single-stream bzip2 copy (minutes to make and read at 10,000,000 rows).
compression_cases() {
  local work=$1 single_bzip2=${2:-yes}
  gzip -6 -c "$FILE" > "$work/f.csv.gz"
  zstd -q -T0 -c "$FILE" > "$work/f.csv.zst"
  xz -T0 -c "$FILE" > "$work/f.csv.xz"
  [[ "$single_bzip2" == yes ]] && bzip2 -c "$FILE" > "$work/f.csv.bz2"
  # pbzip2's layout: one bzip2 stream per 900 kB of text, concatenated.
  split -b 900000 -d -a 6 "$FILE" "$work/part."
  find "$work" -name 'part.*' -print0 | xargs -0 -P "$(nproc)" -n 16 bzip2 -9
  find "$work" -name 'part.*.bz2' | sort | xargs cat > "$work/f.streams.csv.bz2"
  find "$work" -name 'part.*' -delete

  local plain_peak
  plain_peak=$(peak_mib "$CLI" info "$FILE")
  echo "  plain load peak $plain_peak MiB; compressed loads may take up to $plain_peak + 64 MiB"
  # compressed_case NAME COPY TARGET REFERENCE-COMMAND
  compressed_case() {
    local name=$1 copy=$2 target=$3 reference=$4
    report "$name" "$(median_seconds bash -c "$reference")" "$(median_seconds "$CLI" info "$copy")" "$target" \
      "cpu $(median_cpu_seconds bash -c "$reference") / $(median_cpu_seconds "$CLI" info "$copy") s, peak $(peak_mib "$CLI" info "$copy") MiB"
  }
  command -v igzip > /dev/null &&
    compressed_case ".gz load vs igzip -dc | wc -l" "$work/f.csv.gz" 1.3 "igzip -dc '$work/f.csv.gz' | wc -l"
  compressed_case ".gz load vs gzip -dc | wc -l" "$work/f.csv.gz" 0.4 "gzip -dc '$work/f.csv.gz' | wc -l"
  compressed_case ".zst load vs zstd -dc | wc -l" "$work/f.csv.zst" 1.3 "zstd -dc '$work/f.csv.zst' | wc -l"
  [[ "$single_bzip2" == yes ]] &&
    compressed_case ".bz2 load vs bzip2 -dc | wc -l" "$work/f.csv.bz2" 1.0 "bzip2 -dc '$work/f.csv.bz2' | wc -l"
  compressed_case ".bz2 900 kB streams vs bzip2 -dc" "$work/f.streams.csv.bz2" 0.3 \
    "bzip2 -dc '$work/f.streams.csv.bz2' | wc -l"
  command -v pbzip2 > /dev/null &&
    compressed_case ".bz2 900 kB streams vs pbzip2 -dc" "$work/f.streams.csv.bz2" 1.3 \
      "pbzip2 -dc '$work/f.streams.csv.bz2' | wc -l"
  compressed_case ".xz load vs xz -dc | wc -l" "$work/f.csv.xz" 1.0 "xz -dc '$work/f.csv.xz' | wc -l"
  rm -f "$work"/f.csv.gz "$work"/f.csv.zst "$work"/f.csv.xz "$work"/f.csv.bz2 "$work"/f.streams.csv.bz2
}
