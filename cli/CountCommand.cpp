// gridwren-cli count FILE [selection]
// Prints the number of displayed rows (after --search and --sort) as a JSON number. Without a
// search every row is displayed and sorting keeps the number, so no row list is built.
#include "cli/CommandLine.h"
#include "cli/Commands.h"

int runCountCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, withReadingValueOptions(kSelectionValueOptions),
                            withReadingFlagOptions(kSelectionFlagOptions));
    commandLine.requirePositionalCount(1);
    (void)commandLine.integerValue("--sort");  // still refuses a sort column that is not a number
    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0], commandLine);
    const bool filtered = !commandLine.value("--search").value_or("").empty();
    const std::int64_t count =
        filtered ? static_cast<std::int64_t>(selectDisplayedRows(*dataset, commandLine).size()) : dataset->rowCount();
    dataset->checkFileUnchanged();
    printLine(jsonInteger(count));
    return 0;
}
