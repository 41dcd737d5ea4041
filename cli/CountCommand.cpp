// gridwren-cli count FILE [selection]
// Prints the number of displayed rows (after --search, --where and --sort) as a JSON number.
// Without a search or filter every row is displayed and sorting keeps the number, so no row list is built.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/SelectionOptions.h"

int runCountCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, withReadingValueOptions(kSelectionValueOptions),
                            withReadingFlagOptions(kSelectionFlagOptions));
    commandLine.requirePositionalCount(1);
    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0], commandLine);
    (void)sortKeys(*dataset, commandLine);  // still refuses a sort column that does not exist
    const bool filtered = !commandLine.value("--search").value_or("").empty() || !commandLine.values("--where").empty();
    const std::int64_t count =
        filtered ? static_cast<std::int64_t>(selectDisplayedRows(*dataset, commandLine).size()) : dataset->rowCount();
    dataset->checkFileUnchanged();
    printLine(jsonInteger(count));
    return 0;
}
