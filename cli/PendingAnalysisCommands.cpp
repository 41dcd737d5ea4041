// sql, diff and export until their files land.
#include <stdexcept>

#include "cli/Commands.h"

int runSqlCommand(const CommandArguments&) { throw std::runtime_error("sql is not available yet."); }
int runDiffCommand(const CommandArguments&) { throw std::runtime_error("diff is not available yet."); }
int runExportCommand(const CommandArguments&) { throw std::runtime_error("export is not available yet."); }
