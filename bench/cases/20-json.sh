# JSON loading: a JSON Lines copy and a JSON array copy of the sample file (same rows and columns;
# weights and costs as numbers, the priority flag as a boolean, everything else as strings), each
# timed with `info` against `wc -l` over the same file.
JSONL_FILE="$WORK/sample_${ROWS}.jsonl"
JSON_FILE="$WORK/sample_${ROWS}.json"
if [[ ! -f "$JSONL_FILE" || ! -f "$JSON_FILE" ]]; then
  python3 - "$FILE" "$JSONL_FILE" "$JSON_FILE" <<'PY'
import csv, json, sys
source, lines_path, array_path = sys.argv[1:4]
numeric = {"weight_kg", "cost_usd"}
with open(source, newline="") as rows, open(lines_path + ".tmp", "w") as lines, open(array_path + ".tmp", "w") as array:
    array.write("[\n")
    first = True
    for row in csv.DictReader(rows):
        obj = {}
        for key, value in row.items():
            if key in numeric:
                obj[key] = float(value)
            elif key == "is_priority":
                obj[key] = value == "true"
            else:
                obj[key] = value
        text = json.dumps(obj, separators=(",", ":"), ensure_ascii=False)
        lines.write(text + "\n")
        array.write(("" if first else ",\n") + text)
        first = False
    array.write("\n]\n")
PY
  mv "$JSONL_FILE.tmp" "$JSONL_FILE"
  mv "$JSON_FILE.tmp" "$JSON_FILE"
fi
cat "$JSONL_FILE" "$JSON_FILE" > /dev/null

for json_case in "JSONL:$JSONL_FILE:1.5" "JSON array:$JSON_FILE:6"; do
  IFS=: read -r json_name json_path json_target <<< "$json_case"
  json_floor=$(median_seconds wc -l "$json_path")
  json_load=$(median_seconds "$CLI" info "$json_path")
  report "load $json_name (info)" "$json_floor" "$json_load" "$json_target" \
    "peak $(peak_mib "$CLI" info "$json_path") MiB (file $(file_mib "$json_path") MiB)"
done
