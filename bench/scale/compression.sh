# Compressed copies of the 10,000,000-row file (sourced by `bench/compare.sh BUILD_DIR --10m`):
# gzip, zstd, xz and bzip2 in 900 kB streams, each against its tool decompressing into `wc -l`
# (bench/compression-cases.sh). The single-stream bzip2 copy is left out: making and reading it
# takes minutes and shows nothing the 1,000,000-row case does not.
compression_work=$(mktemp -d)
# shellcheck source=/dev/null
source bench/compression-cases.sh
RUNS=${SCALE_RUNS:-3} compression_cases "$compression_work" no
rm -rf "$compression_work"
