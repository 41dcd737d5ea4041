// gridwren-cli diff LEFT RIGHT [--key NAME]
// Compares LEFT (the baseline) with RIGHT by the key column NAME, or by LEFT's first column, and
// prints {"headers", "keyColumnName", "items": [{"id", "key", "kind", "leftRow", "rightRow",
// "cellChanges": [{"columnName", "oldValue", "newValue"}]}], "addedCount", "removedCount",
// "modifiedCount", "unchangedCount", "durationMs"}; an absent row prints as null.
#include <cstdio>

#include "analysis/diff/CSVDiffEngine.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "engine/core/TabularEngineError.h"

namespace {

std::string optionalRow(const RowCellsPtr& row) { return row ? jsonStringArray(*row) : std::string("null"); }

void appendItem(std::string& out, const DiffRowItem& item) {
    out += "{\"id\":" + jsonString(item.id) + ",\"key\":" + jsonString(item.key) +
           ",\"kind\":" + jsonString(rawValue(item.kind)) + ",\"leftRow\":" + optionalRow(item.leftRow) +
           ",\"rightRow\":" + optionalRow(item.rightRow) + ",\"cellChanges\":[";
    for (std::size_t i = 0; i < item.cellChanges.size(); ++i) {
        const CellChange& change = item.cellChanges[i];
        if (i) out += ',';
        out += "{\"columnName\":" + jsonString(change.columnName) + ",\"oldValue\":" + jsonString(change.oldValue) +
               ",\"newValue\":" + jsonString(change.newValue) + "}";
    }
    out += "]}";
}

}  // namespace

int runDiffCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, withReadingValueOptions({"--key"}), withReadingFlagOptions({}));
    commandLine.requirePositionalCount(2);
    DatasetPtr left = loadDatasetArgument(commandLine.positional()[0], commandLine);
    DatasetPtr right = loadDatasetArgument(commandLine.positional()[1], commandLine);
    const CSVDiffResult result = reportingMemoryShortage(
        "compare the files", [&] { return CSVDiffEngine::compare(*left, *right, commandLine.value("--key")); });

    std::string document = "{\"headers\":" + jsonStringArray(result.headers) +
                           ",\"keyColumnName\":" + jsonString(result.keyColumnName) + ",\"items\":[";
    for (std::size_t i = 0; i < result.items.size(); ++i) {
        if (i) document += ',';
        appendItem(document, result.items[i]);
    }
    document += "],\"addedCount\":" + jsonInteger(result.addedCount) +
                ",\"removedCount\":" + jsonInteger(result.removedCount) +
                ",\"modifiedCount\":" + jsonInteger(result.modifiedCount) +
                ",\"unchangedCount\":" + jsonInteger(result.unchangedCount) +
                ",\"durationMs\":" + jsonNumber(result.durationMs) + "}";
    printLine(document);
    return 0;
}
