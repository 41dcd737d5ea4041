// gridwren-cli copy FILE INDEX --as csv|markdown|json
// Prints the text that copying row INDEX in that form puts on the clipboard, and one line feed.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "engine/operations/RowFormatting.h"

int runCopyCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, withReadingValueOptions({"--as"}), withReadingFlagOptions({}));
    commandLine.requirePositionalCount(2);
    const std::int64_t index = parseIntegerArgument(commandLine.positional()[1], "INDEX");
    const std::optional<std::string> form = commandLine.value("--as");
    if (!form) throw UsageError("missing --as csv|markdown|json");
    if (*form != "csv" && *form != "markdown" && *form != "json") {
        throw UsageError("--as must be csv, markdown or json, not '" + *form + "'");
    }

    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0], commandLine);
    if (*form == "csv")
        printLine(formatRowAsCSV(*dataset, index));
    else if (*form == "markdown")
        printLine(formatRowAsMarkdown(*dataset, index));
    else
        printLine(formatRowAsJSON(*dataset, index));
    return 0;
}
