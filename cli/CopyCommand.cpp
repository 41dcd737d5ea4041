// gridwren-cli copy FILE INDEX --as csv|markdown|json [--columns A,B,C]
// Prints the text that copying row INDEX in that form puts on the clipboard, and one line feed;
// with --columns, the copy of a table that shows those columns in that order.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/SelectionOptions.h"
#include "engine/operations/RowFormatting.h"

int runCopyCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, withReadingValueOptions({"--as", "--columns"}), withReadingFlagOptions({}));
    commandLine.requirePositionalCount(2);
    const std::int64_t index = parseIntegerArgument(commandLine.positional()[1], "INDEX");
    const std::optional<std::string> form = commandLine.value("--as");
    if (!form) throw UsageError("missing --as csv|markdown|json");
    if (*form != "csv" && *form != "markdown" && *form != "json") {
        throw UsageError("--as must be csv, markdown or json, not '" + *form + "'");
    }

    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0], commandLine);
    const std::vector<std::int64_t> chosen = chosenColumns(*dataset, commandLine);
    const FormattedColumns columns = commandLine.value("--columns") ? FormattedColumns(chosen) : std::nullopt;
    if (*form == "csv")
        printLine(formatRowAsCSV(*dataset, index, columns));
    else if (*form == "markdown")
        printLine(formatRowAsMarkdown(*dataset, index, columns));
    else
        printLine(formatRowAsJSON(*dataset, index, columns));
    return 0;
}
