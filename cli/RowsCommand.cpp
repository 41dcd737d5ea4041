// gridwren-cli rows FILE [selection] [--offset K] [--limit N]
// Prints one {"row": INDEX, "cells": [..]} line per displayed row, in display order.
#include <algorithm>
#include <cstdio>

#include "cli/CommandLine.h"
#include "cli/Commands.h"

int runRowsCommand(const CommandArguments& arguments) {
    std::set<std::string> valueOptions = kSelectionValueOptions;
    valueOptions.insert({"--offset", "--limit"});
    CommandLine commandLine(arguments, withReadingValueOptions(valueOptions),
                            withReadingFlagOptions(kSelectionFlagOptions));
    commandLine.requirePositionalCount(1);
    const std::int64_t offset = std::max<std::int64_t>(commandLine.integerValue("--offset").value_or(0), 0);
    const std::optional<std::int64_t> limit = commandLine.integerValue("--limit");

    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0], commandLine);
    const RowSelection rows = displayedRowSelection(*dataset, commandLine);
    const std::int64_t total = rows.size();
    const std::int64_t first = std::min(offset, total);
    // total - first rows remain; comparing the limit with that cannot overflow, adding could.
    const std::int64_t last = limit ? first + std::clamp<std::int64_t>(*limit, 0, total - first) : total;

    std::string line;
    for (std::int64_t position = first; position < last; ++position) {
        const std::int64_t index = rows[position];
        line = "{\"row\":" + jsonInteger(index) + ",\"cells\":" + jsonStringArray(*dataset->row(index)) + "}";
        printLine(line);
    }
    return 0;
}
