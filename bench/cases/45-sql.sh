# SQL over the table "data" against the sqlite3 shell, on the same generated file.
#
# Each gridwren figure is a whole `gridwren-cli sql` process: load, query, print. Each reference
# is the sqlite3 shell importing the same CSV (`.import --csv`) and running the same query.
#   GROUP BY carrier: target at most 0.2x, and peak memory at most the file size + 12 bytes per
#   row + 64 MiB.
#   COUNT(*), a WHERE on a numeric column, ORDER BY of a text column with LIMIT 10: reported.
# The shell's import takes seconds, so these use ANALYSIS_RUNS (default 3) runs.
if ! command -v sqlite3 > /dev/null; then
  echo "sql: sqlite3 shell not installed, skipped"
else
  # sql_case NAME TARGET QUERY [EXTRA]: one query, the shell against gridwren-cli.
  sql_case() {
    local shell ours
    shell=$(RUNS=${ANALYSIS_RUNS:-3} median_seconds sqlite3 :memory: -cmd ".import --csv $FILE data" "$3")
    ours=$(RUNS=${ANALYSIS_RUNS:-3} median_seconds "$CLI" sql "$FILE" "$3")
    report "$1" "$shell" "$ours" "$2" "${4:-}"
  }
  GROUP_BY="SELECT carrier, COUNT(*) FROM data GROUP BY carrier"
  budget=$(awk -v b="$(stat -c %s "$FILE")" -v r="$ROWS" 'BEGIN { printf "%.1f", (b + 12 * r) / 1048576 + 64 }')
  sql_case "sql GROUP BY (vs sqlite3 .import)" 0.2 "$GROUP_BY" \
    "peak $(peak_mib "$CLI" sql "$FILE" "$GROUP_BY") MiB (budget $budget MiB)"
  sql_case "sql COUNT(*)" - "SELECT COUNT(*) FROM data"
  sql_case "sql WHERE weight_kg > 20" - "SELECT COUNT(*) FROM data WHERE weight_kg > 20"
  sql_case "sql ORDER BY status LIMIT 10" - "SELECT * FROM data ORDER BY status LIMIT 10"
fi
