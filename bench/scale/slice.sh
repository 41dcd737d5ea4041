# Column filters and multi-key sort at scale (sourced by `bench/compare.sh BUILD_DIR --10m`),
# whole processes, loading included:
#  - a value filter (carrier = FedEx), a numeric range (cost_usd between 10 and 20) and a
#    "contains" on a text column, each against the plain search `count --search`: at most 1.0x;
#  - a three-key sort against the one-key sort of `rows --sort 7`, both of every row: at most 1.5x.
search_fedex=$(scaled "$CLI" count "$FILE" --search "FedEx")
where_value=$(scaled "$CLI" count "$FILE" --where "carrier equals FedEx")
report "where carrier equals FedEx (vs --search FedEx)" "$search_fedex" "$where_value" 1.0

search_hold=$(scaled "$CLI" count "$FILE" --search "customs hold")
where_range=$(scaled "$CLI" count "$FILE" --where "cost_usd between 10 20")
report "where cost_usd between 10 20 (vs --search 'customs hold')" "$search_hold" "$where_range" 1.0
where_contains=$(scaled "$CLI" count "$FILE" --where "status contains customs hold")
report "where status contains 'customs hold' (vs --search)" "$search_hold" "$where_contains" 1.0

# The last row of each order, which needs every row sorted: the first rows of one key come from
# a bounded heap instead, which is not the sort this compares with.
last_row=(--offset $((ROWS - 1)) --limit 1)
sort_one=$(scaled "$CLI" rows "$FILE" --sort 7 "${last_row[@]}")
sort_three=$(scaled "$CLI" rows "$FILE" --sort carrier --sort status --sort 7:desc "${last_row[@]}")
report "sort by three keys (vs one key)" "$sort_one" "$sort_three" 1.5
