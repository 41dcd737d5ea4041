// gridwren-cli info FILE
// Prints {"fileName","format","delimiter","headers","columnTypes","rowCount","columnCount",
// "fileSizeBytes","parseDurationMs","encoding","compression","irregularRows","irregularRowSamples"}
// for the loaded file, and "jsonKey" when the rows came from an array inside a JSON object.
#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include <algorithm>

namespace {
// Reports on one file: the shared loader parses it with the reading options, then the dataset's
// own fields and its loadFacts are appended to one string in a fixed key order. The finished
// object is printed in one call at the end, so a usage error or a failed load comes before any of
// it is written.
constexpr std::size_t kIrregularRowSamples = 10;  // row indices listed in irregularRowSamples
}  // namespace

int runInfoCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, withReadingValueOptions({}), withReadingFlagOptions({}));
    commandLine.requirePositionalCount(1);
    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0], commandLine);

    std::vector<std::string> typeNames;
    for (ColumnType type : dataset->columnTypes) typeNames.emplace_back(textValue(type));
    std::string out = "{\"fileName\":" + jsonString(dataset->fileName);
    out += ",\"format\":" + jsonString(textValue(dataset->format));
    // The delimiter is a single character code, so it is made into a one-character text; streamed
    // as a number a comma would read 44.
    out += ",\"delimiter\":" + jsonString(std::string(1, static_cast<char>(dataset->delimiter)));
    out += ",\"headers\":" + jsonStringArray(dataset->headers);
    out += ",\"columnTypes\":" + jsonStringArray(typeNames);
    out += ",\"rowCount\":" + jsonInteger(dataset->rowCount());
    out += ",\"columnCount\":" + jsonInteger(dataset->columnCount());
    out += ",\"fileSizeBytes\":" + jsonInteger(dataset->fileSizeBytes);
    out += ",\"parseDurationMs\":" + jsonNumber(dataset->parseDurationMs);
    const LoadFacts& facts = dataset->loadFacts;
    out += ",\"encoding\":" + jsonString(facts.encoding);
    // Both branches must be std::string for the conditional to compile; no compression prints
    // null, not an empty text.
    out += ",\"compression\":" + (facts.compression ? jsonString(*facts.compression) : std::string("null"));
    out += ",\"irregularRows\":" + jsonInteger(facts.irregularRowCount());
    out += ",\"irregularRowSamples\":[";
    if (facts.irregularRows) {
        // Caps the list, not the count above it: with 25 recorded rows the first 10 indices are
        // printed, with 3 all three.
        const std::size_t shown = std::min<std::size_t>(facts.irregularRows->size(), kIrregularRowSamples);
        for (std::size_t sample = 0; sample < shown; ++sample) {
            out += (sample ? "," : "") + jsonInteger((*facts.irregularRows)[sample]);
        }
    }
    out += "]";
    // Unlike compression, this key is left out altogether when there is nothing to report.
    if (!facts.jsonKey.empty()) out += ",\"jsonKey\":" + jsonString(facts.jsonKey);
    out += "}";
    printLine(out);
    return 0;
}
