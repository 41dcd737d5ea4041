// gridwren-cli export FILE --output PATH [--format csv|jsonl] [--no-formula-protection]
//                      [--chunk-size N [--base-name NAME]] [--columns A,B,C] [selection]
// Writes the displayed rows (selection as for rows) as CSV (default) or JSON Lines, with formula
// protection unless switched off. Without --chunk-size one file at PATH, written atomically; with
// it, numbered chunk files NAME_part001.ext, … in the folder PATH, NAME defaulting to FILE's name
// without its extension. Prints {"files": [paths..], "rows": N}.
#include <filesystem>

#include "analysis/export/SafeExporter.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/SelectionOptions.h"
#include "engine/core/TabularEngineError.h"

namespace {

ExportFormat parseFormat(const std::string& text) {
    if (text == "csv") return ExportFormat::csv;
    if (text == "jsonl") return ExportFormat::jsonl;
    throw UsageError("--format must be csv or jsonl, not '" + text + "'");
}

}  // namespace

int runExportCommand(const CommandArguments& arguments) {
    std::set<std::string> valueOptions = kSelectionValueOptions;
    valueOptions.insert({"--output", "--format", "--chunk-size", "--base-name", "--columns"});
    std::set<std::string> flagOptions = kSelectionFlagOptions;
    flagOptions.insert("--no-formula-protection");
    CommandLine commandLine(arguments, withReadingValueOptions(valueOptions), withReadingFlagOptions(flagOptions));
    commandLine.requirePositionalCount(1);
    const std::optional<std::string> output = commandLine.value("--output");
    if (!output) throw UsageError("missing --output");
    const ExportFormat format = parseFormat(commandLine.value("--format").value_or("csv"));
    const bool protection = !commandLine.hasFlag("--no-formula-protection");
    const std::optional<std::int64_t> chunkSize = commandLine.integerValue("--chunk-size");
    if (!chunkSize && commandLine.value("--base-name")) throw UsageError("--base-name needs --chunk-size");

    const std::string& file = commandLine.positional()[0];
    DatasetPtr dataset = loadDatasetArgument(file, commandLine);
    const std::vector<std::int64_t> chosen = chosenColumns(*dataset, commandLine);
    const SafeExporter::OptionalColumns columns =
        chosen.empty() ? SafeExporter::OptionalColumns() : SafeExporter::OptionalColumns(chosen);
    const RowSelection rows = displayedRowSelection(*dataset, commandLine);
    std::vector<std::string> files;
    reportingMemoryShortage("export the rows", [&] {
        if (chunkSize) {
            const std::string baseName =
                commandLine.value("--base-name").value_or(std::filesystem::path(file).stem().string());
            files = SafeExporter::splitExport(*dataset, rows.indices(), *output, baseName, *chunkSize, format,
                                              protection, nullptr, columns);
        } else {
            SafeExporter::exportDataset(*dataset, rows.indices(), *output, format, protection, nullptr, columns);
            files.push_back(*output);
        }
    });
    printLine("{\"files\":" + jsonStringArray(files) + ",\"rows\":" + jsonInteger(rows.size()) + "}");
    return 0;
}
