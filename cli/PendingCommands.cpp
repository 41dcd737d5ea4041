// Commands whose engines are still being written; each is replaced by a file of its own.
#include <stdexcept>

#include "cli/Commands.h"

namespace {
int notYetAvailable(const char* name) { throw std::runtime_error(std::string(name) + " is not available yet."); }
}  // namespace

int runCountCommand(const CommandArguments&) { return notYetAvailable("count"); }
int runStatsCommand(const CommandArguments&) { return notYetAvailable("stats"); }
int runCopyCommand(const CommandArguments&) { return notYetAvailable("copy"); }
int runSqlCommand(const CommandArguments&) { return notYetAvailable("sql"); }
int runDiffCommand(const CommandArguments&) { return notYetAvailable("diff"); }
int runExportCommand(const CommandArguments&) { return notYetAvailable("export"); }
