// gridwren-cli rows FILE [selection] [--offset K] [--limit N] [--columns A,B,C]
// Prints one {"row": INDEX, "cells": [..]} line per displayed row, in display order; with
// --columns, the cells of those columns in that order.
#include <algorithm>
#include <cstdio>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/SelectionOptions.h"

int runRowsCommand(const CommandArguments& arguments) {
    std::set<std::string> valueOptions = kSelectionValueOptions;
    valueOptions.insert({"--offset", "--limit", "--columns"});
    CommandLine commandLine(arguments, withReadingValueOptions(valueOptions),
                            withReadingFlagOptions(kSelectionFlagOptions));
    commandLine.requirePositionalCount(1);
    const std::int64_t offset = std::max<std::int64_t>(commandLine.integerValue("--offset").value_or(0), 0);
    const std::optional<std::int64_t> limit = commandLine.integerValue("--limit");

    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0], commandLine);
    const std::vector<std::int64_t> columns = chosenColumns(*dataset, commandLine);
    // With a limit only the first offset + limit rows of the order are printed.
    std::optional<std::size_t> leading;
    if (limit) leading = static_cast<std::size_t>(offset) + static_cast<std::size_t>(std::max<std::int64_t>(*limit, 0));
    const RowSelection rows = displayedRowSelection(*dataset, commandLine, leading);
    const std::int64_t total = rows.size();
    const std::int64_t first = std::min(offset, total);
    // total - first rows remain; comparing the limit with that cannot overflow, adding could.
    const std::int64_t last = limit ? first + std::clamp<std::int64_t>(*limit, 0, total - first) : total;

    std::string line;
    std::vector<std::string> chosen;
    for (std::int64_t position = first; position < last; ++position) {
        const std::int64_t index = rows[position];
        const RowCellsPtr cells = dataset->row(index);
        if (!columns.empty()) {
            chosen.clear();
            for (const std::int64_t column : columns) {
                const auto at = static_cast<std::size_t>(column);
                chosen.push_back(at < cells->size() ? (*cells)[at] : std::string());
            }
        }
        line =
            "{\"row\":" + jsonInteger(index) + ",\"cells\":" + jsonStringArray(columns.empty() ? *cells : chosen) + "}";
        printLine(line);
    }
    return 0;
}
