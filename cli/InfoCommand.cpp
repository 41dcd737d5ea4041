// gridwren-cli info FILE
// Prints {"fileName","format","delimiter","headers","columnTypes","rowCount","columnCount",
// "fileSizeBytes","parseDurationMs"} for the loaded file.
#include "cli/CommandLine.h"
#include "cli/Commands.h"

int runInfoCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, {}, {});
    commandLine.requirePositionalCount(1);
    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0]);

    std::vector<std::string> typeNames;
    for (ColumnType type : dataset->columnTypes) typeNames.emplace_back(textValue(type));
    std::string out = "{\"fileName\":" + jsonString(dataset->fileName);
    out += ",\"format\":" + jsonString(textValue(dataset->format));
    out += ",\"delimiter\":" + jsonString(std::string(1, static_cast<char>(dataset->delimiter)));
    out += ",\"headers\":" + jsonStringArray(dataset->headers);
    out += ",\"columnTypes\":" + jsonStringArray(typeNames);
    out += ",\"rowCount\":" + jsonInteger(dataset->rowCount());
    out += ",\"columnCount\":" + jsonInteger(dataset->columnCount());
    out += ",\"fileSizeBytes\":" + jsonInteger(dataset->fileSizeBytes);
    out += ",\"parseDurationMs\":" + jsonNumber(dataset->parseDurationMs) + "}";
    printLine(out);
    return 0;
}
