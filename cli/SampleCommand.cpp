// gridwren-cli sample [--rows N] [--output PATH]
// Writes the built-in logistics CSV of N rows (default 50000) to PATH or standard output. The rows
// stream out as they are generated, so any N runs in little memory; PATH is written atomically.
#include <cerrno>
#include <cstdio>

#include "analysis/AtomicFileWriter.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/core/TabularEngineError.h"

int runSampleCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, {"--rows", "--output"}, {});
    commandLine.requirePositionalCount(0);
    const std::int64_t rows = commandLine.integerValue("--rows").value_or(50000);
    if (rows < 1) throw UsageError("--rows must be at least 1");

    const std::optional<std::string> output = commandLine.value("--output");
    if (!output) {
        SampleDatasetGenerator::writeLogisticsCSV(rows, [](std::string_view piece) {
            if (std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size()) throw SystemError(errno);
        });
        return 0;
    }
    AtomicFileWriter file(*output);
    file.removeStaleTemporaries();
    SampleDatasetGenerator::writeLogisticsCSV(rows, [&](std::string_view piece) { file.write(piece); });
    file.commit();
    return 0;
}
