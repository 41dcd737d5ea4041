// gridwren-cli sql FILE QUERY [--max-rows N]
// Runs a read-only query over FILE loaded as the table "data" and prints
// {"columns": [..], "rows": [[..]..], "rowCount", "truncated", "executionTimeMs"}.
// The row cap defaults to 10000, as in the SQL sheet.
#include "analysis/SQLiteQueryEngine.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"

namespace {
constexpr std::int64_t kDefaultMaxRows = 10000;
}

int runSqlCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, {"--max-rows"}, {});
    commandLine.requirePositionalCount(2);
    const std::int64_t maxRows = commandLine.integerValue("--max-rows").value_or(kDefaultMaxRows);

    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0]);
    const SQLQueryResult result = SQLiteQueryEngine().execute(commandLine.positional()[1], *dataset, maxRows);

    std::string document = "{\"columns\":" + jsonStringArray(result.columns) + ",\"rows\":[";
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        if (i) document += ',';
        document += jsonStringArray(result.rows[i]);
    }
    document += "],\"rowCount\":" + jsonInteger(result.rowCount());
    document += ",\"truncated\":" + std::string(result.truncated ? "true" : "false");
    document += ",\"executionTimeMs\":" + jsonNumber(result.executionTimeMs) + "}";
    printLine(document);
    return 0;
}
