#!/usr/bin/env bash
# Runs one fuzz target built by `make fuzz`: fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# The committed seeds in fuzz/corpus/TARGET are only read; inputs the run finds interesting go to
# build-fuzz/corpus/TARGET, and crashes to build-fuzz/findings/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1
seconds=$2
shift 2
build=${FUZZ_DIR:-build-fuzz}
case "$target" in
  DelimitedFuzzer) dictionary=delimited ;;
  JsonLinesFuzzer | JsonArrayFuzzer) dictionary=json ;;
  *) dictionary=tabular ;;
esac
mkdir -p "$build/corpus/$target" "$build/findings/$target"
exec "$build/fuzz/$target" -max_len=1048576 -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
  -dict="fuzz/dictionaries/$dictionary.dict" -artifact_prefix="$build/findings/$target/" -print_final_stats=1 \
  "$@" "$build/corpus/$target" "fuzz/corpus/$target"
