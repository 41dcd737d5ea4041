// gridwren-cli count FILE [selection]
// Prints the number of displayed rows (after --search and --sort) as a JSON number.
#include "cli/CommandLine.h"
#include "cli/Commands.h"

int runCountCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, kSelectionValueOptions, kSelectionFlagOptions);
    commandLine.requirePositionalCount(1);
    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0]);
    const RowIndices rows = selectDisplayedRows(*dataset, commandLine);
    printLine(jsonInteger(static_cast<std::int64_t>(rows.size())));
    return 0;
}
