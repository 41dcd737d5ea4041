# SQL against DuckDB, whole processes: the self-join, the window query and GROUP BY, each a
# `gridwren-cli sql` process against a DuckDB process (@duckdb/node-api) reading the same CSV.
# Both run on the same DUCKDB_CPUS cores (default 0-3) and DuckDB with as many threads, so neither
# gets more of a busy machine than the other. Targets (ratios gridwren / DuckDB): self-join 1.0x
# at 1M rows and 2.0x at 10M, the window query 1.5x and 3.0x, GROUP BY 1.0x.
#
# DuckDB is not a dependency: install it outside the repository and point DUCKDB_NODE_DIR there
# (default /tmp/duck), e.g. `mkdir -p /tmp/duck && npm install --prefix /tmp/duck @duckdb/node-api`.
# The case is skipped when it is not there.
DUCKDB_NODE_DIR=${DUCKDB_NODE_DIR:-/tmp/duck}
DUCKDB_CPUS=${DUCKDB_CPUS:-0-3}
if [[ ! -d "$DUCKDB_NODE_DIR/node_modules/@duckdb/node-api" ]] || ! command -v node > /dev/null; then
  echo "sql vs DuckDB: @duckdb/node-api not found in $DUCKDB_NODE_DIR, skipped"
else
  duck_threads=$(taskset -c "$DUCKDB_CPUS" nproc)
  # duck_case NAME TARGET QUERY: one query through both, on the same cores.
  duck_case() {
    local duck ours
    duck=$(RUNS=${ANALYSIS_RUNS:-3} median_seconds taskset -c "$DUCKDB_CPUS" \
      node bench/duckdb-query.mjs "$DUCKDB_NODE_DIR" "$FILE" "$duck_threads" "$3")
    ours=$(RUNS=${ANALYSIS_RUNS:-3} median_seconds taskset -c "$DUCKDB_CPUS" "$CLI" sql "$FILE" "$3")
    report "$1" "$duck" "$ours" "$2" "peak $(peak_mib taskset -c "$DUCKDB_CPUS" "$CLI" sql "$FILE" "$3") MiB"
  }
  duck_case "sql self-join (vs DuckDB)" "1.0 at 1M, 2.0 at 10M" \
    "SELECT COUNT(*) FROM data a JOIN data b ON a.shipment_id = b.shipment_id"
  duck_case "sql window (vs DuckDB)" "1.5 at 1M, 3.0 at 10M" \
    "SELECT carrier, shipment_id, cost_usd FROM (SELECT carrier, shipment_id, cost_usd, row_number() OVER (PARTITION BY carrier ORDER BY cost_usd DESC) AS n FROM data) WHERE n = 1 ORDER BY carrier"
  duck_case "sql GROUP BY (vs DuckDB)" 1.0 "SELECT carrier, COUNT(*) FROM data GROUP BY carrier ORDER BY carrier"
fi
