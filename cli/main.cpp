// gridwren-cli: the headless companion of the Gridwren window. Loads files through the same
// engines and prints machine-readable JSON, for scripts, pipelines and measurement.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "Version.h"
#include "analysis/AtomicFileWriter.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "engine/core/MappingFaultGuard.h"
#include "engine/core/TabularEngineError.h"

namespace {
constexpr std::string_view kUsage = R"(usage: gridwren-cli COMMAND ARGS...

Commands:
  info FILE                         format, headers, column types, counts, timings
  row FILE INDEX                    the cells of one row as a JSON array
  rows FILE [selection] [--offset K] [--limit N] [--columns A,B,C]
                                    displayed rows as JSON Lines {"row", "cells"}
  count FILE [selection]            number of displayed rows
  stats FILE --column N [selection] statistics of column N over the displayed rows
  copy FILE INDEX --as csv|markdown|json [--columns A,B,C]
                                    the clipboard text of copying row INDEX
  sql FILE QUERY [--max-rows N] [--timeout SECONDS]
                                    read-only SQL over the table "data"
  diff LEFT RIGHT [--key NAME]      key-based comparison of two files
  export FILE --output PATH [--format csv|jsonl] [--no-formula-protection]
         [--chunk-size N [--base-name NAME]] [--columns A,B,C] [selection]
                                    write the displayed rows
  sample [--rows N] [--output PATH] the built-in logistics CSV (default 50000 rows)

FILE:      a path, or "-" for standard input; gzip, zstd, bzip2, xz and zip are read as they are
Reading:   --encoding NAME  --delimiter C|tab  --quotes auto|standard|none  --no-header
           --skip N  --comment PREFIX  --member NAME (of a zip archive)  --json-key KEY
Selection: --search TEXT [--regex] [--case-sensitive] [--sort N [--descending]]
           [--where "COLUMN OP VALUE"]... [--sort N|N:desc|NAME]...
           OP: equals not-equals contains not-contains starts-with ends-with matches
               empty not-empty one-of ["A","B"] lt le gt ge between LOW HIGH
               not-between LOW HIGH (HIGH written <HIGH: the range ends before it)
Options:   --help, --version; "--" ends the options, so a later QUERY or TEXT may start with "-"
)";

struct Command {
    std::string_view name;
    int (*run)(const CommandArguments&);
};

constexpr Command kCommands[] = {
    {"info", runInfoCommand},     {"row", runRowCommand},       {"rows", runRowsCommand}, {"count", runCountCommand},
    {"stats", runStatsCommand},   {"copy", runCopyCommand},     {"sql", runSqlCommand},   {"diff", runDiffCommand},
    {"export", runExportCommand}, {"sample", runSampleCommand},
};

// Interrupted or terminated: remove the temporary file of a write in progress, then end the way
// the signal would have ended the process.
void removeTemporariesAndExit(int signalNumber) {
    removeUnfinishedTemporaryFiles();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void installSignalHandlers() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) std::signal(signalNumber, removeTemporariesAndExit);
    // Past the file size limit a write then fails with "File too large" instead of killing the
    // process, and the writer removes its temporary file. A closed pipe likewise becomes a write
    // error ("Broken pipe") that the command reports.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

// Writes out what standard output still buffers; false, with errno set, when it cannot.
bool flushOutput() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

int operationFailed(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return 1;
}

int usageError(std::string_view problem) {
    if (!problem.empty())
        std::fprintf(stderr, "gridwren-cli: %.*s\n", static_cast<int>(problem.size()), problem.data());
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    installSignalHandlers();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) return usageError("missing command");
    const std::string& name = arguments.front();
    if (name == "--help" || name == "-h" || name == "help") {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
        return flushOutput() ? 0 : operationFailed(SystemError(errno).what());
    }
    if (name == "--version") {
        std::printf("gridwren-cli %s (%s)\n", GRIDWREN_VERSION, GRIDWREN_BUILD_NUMBER);
        return flushOutput() ? 0 : operationFailed(SystemError(errno).what());
    }
    for (const Command& command : kCommands) {
        if (command.name != name) continue;
        try {
            const int status = command.run(CommandArguments(arguments.begin() + 1, arguments.end()));
            // A mapped file cut short under the command: some of what it read were zeros.
            if (MappingFaultGuard::anyFileLost()) throw ResourceError::changedWhileReading();
            if (!flushOutput()) throw SystemError(errno);
            return status;
        } catch (const UsageError& error) {
            return usageError(error.what());
        } catch (const std::bad_alloc&) {
            std::fflush(stdout);
            return operationFailed(ResourceError::notEnoughMemory("finish the command").what());
        } catch (const std::exception& error) {
            std::fflush(stdout);
            return operationFailed(error.what());
        }
    }
    return usageError("unknown command " + name);
}
