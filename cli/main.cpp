// gridwren-cli: the headless companion of the Gridwren window. Loads files through the same
// engines and prints machine-readable JSON, for scripts, pipelines and measurement.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Version.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"

namespace {
constexpr std::string_view kUsage = R"(usage: gridwren-cli COMMAND ARGS...

Commands:
  info FILE                         format, headers, column types, counts, timings
  row FILE INDEX                    the cells of one row as a JSON array
  rows FILE [selection] [--offset K] [--limit N]
                                    displayed rows as JSON Lines {"row", "cells"}
  count FILE [selection]            number of displayed rows
  stats FILE --column N [selection] statistics of column N over the displayed rows
  copy FILE INDEX --as csv|markdown|json
                                    the clipboard text of copying row INDEX
  sql FILE QUERY [--max-rows N] [--timeout SECONDS]
                                    read-only SQL over the table "data"
  diff LEFT RIGHT [--key NAME]      key-based comparison of two files
  export FILE --output PATH [--format csv|jsonl] [--no-formula-protection]
         [--chunk-size N [--base-name NAME]] [selection]
                                    write the displayed rows
  sample [--rows N] [--output PATH] the built-in logistics CSV (default 50000 rows)

Selection: --search TEXT [--regex] [--case-sensitive] [--sort N [--descending]]
Options:   --help, --version
)";

struct Command {
    std::string_view name;
    int (*run)(const CommandArguments&);
};

constexpr Command kCommands[] = {
    {"info", runInfoCommand},   {"row", runRowCommand},     {"rows", runRowsCommand},
    {"count", runCountCommand}, {"stats", runStatsCommand}, {"copy", runCopyCommand},
    {"sql", runSqlCommand},     {"diff", runDiffCommand},   {"export", runExportCommand},
    {"sample", runSampleCommand},
};

int usageError(std::string_view problem) {
    if (!problem.empty()) std::fprintf(stderr, "gridwren-cli: %.*s\n", static_cast<int>(problem.size()), problem.data());
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) return usageError("missing command");
    const std::string& name = arguments.front();
    if (name == "--help" || name == "-h" || name == "help") {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("gridwren-cli %s (%s)\n", GRIDWREN_VERSION, GRIDWREN_BUILD_NUMBER);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (command.name != name) continue;
        try {
            const int status = command.run(CommandArguments(arguments.begin() + 1, arguments.end()));
            std::fflush(stdout);
            return status;
        } catch (const UsageError& error) {
            return usageError(error.what());
        } catch (const std::exception& error) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    return usageError("unknown command " + name);
}
