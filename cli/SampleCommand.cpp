// gridwren-cli sample [--rows N] [--output PATH]
// Writes the built-in logistics CSV of N rows (default 50000) to PATH or standard output.
#include <cerrno>
#include <cstdio>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/core/TabularEngineError.h"

// Builds the whole CSV in memory and then writes it to a file or to standard output in one call.
// The row count is checked and the bytes are generated before fopen, because mode "wb" empties an
// existing file at once.
int runSampleCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, {"--rows", "--output"}, {});
    commandLine.requirePositionalCount(0);
    const std::int64_t rows = commandLine.integerValue("--rows").value_or(50000);
    if (rows < 1) throw UsageError("--rows must be at least 1");

    const ByteBuffer bytes = SampleDatasetGenerator::generateLogisticsCSVData(rows);
    std::optional<std::string> output = commandLine.value("--output");
    std::FILE* file = output ? std::fopen(output->c_str(), "wb") : stdout;
    if (!file) throw SystemError(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing or flushing may change errno, so the reason for a failed write is kept first.
    const int savedErrno = errno;
    // Buffered bytes may reach the disk only here, so a full disk can show up after fwrite
    // succeeded. Standard output is flushed but left open, as main flushes it again.
    const bool closed = output ? std::fclose(file) == 0 : std::fflush(file) == 0;
    if (!written || !closed) throw SystemError(written ? errno : savedErrno);
    return 0;
}
