# Loading: one pass over the bytes against `wc -l`, which only counts line feeds.
floor=$(median_seconds wc -l "$FILE")
load=$(median_seconds "$CLI" info "$FILE")
rows_in_file=$(( $(wc -l < "$FILE") - 1 ))
budget=$(awk -v b="$(stat -c %s "$FILE")" -v r="$rows_in_file" 'BEGIN { printf "%.1f", (b + 12 * r) / 1048576 + 32 }')
report "load CSV (info)" "$floor" "$load" 1.5 "peak $(peak_mib "$CLI" info "$FILE") MiB (budget $budget MiB)"
