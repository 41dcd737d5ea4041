// count, stats and copy until their files land.
#include <stdexcept>

#include "cli/Commands.h"

int runCountCommand(const CommandArguments&) { throw std::runtime_error("count is not available yet."); }
int runStatsCommand(const CommandArguments&) { throw std::runtime_error("stats is not available yet."); }
int runCopyCommand(const CommandArguments&) { throw std::runtime_error("copy is not available yet."); }
