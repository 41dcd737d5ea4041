// gridwren-cli row FILE INDEX
// Prints the JSON array of texts that TabularDataset::row returns for INDEX ([] when out of range).
#include "cli/CommandLine.h"
#include "cli/Commands.h"

int runRowCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, withReadingValueOptions({}), withReadingFlagOptions({}));
    commandLine.requirePositionalCount(2);
    const std::int64_t index = parseIntegerArgument(commandLine.positional()[1], "INDEX");
    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0], commandLine);
    printLine(jsonStringArray(*dataset->row(index)));
    return 0;
}
