// The gridwren-cli commands. Each takes the arguments after its name and returns the exit
// status; failures of the operation are thrown as std::exception (status 1, what() on standard
// error) and bad usage as UsageError (status 2).
#pragma once

#include <string>
#include <vector>

using CommandArguments = std::vector<std::string>;

int runInfoCommand(const CommandArguments& arguments);
int runRowCommand(const CommandArguments& arguments);
int runRowsCommand(const CommandArguments& arguments);
int runCountCommand(const CommandArguments& arguments);
int runStatsCommand(const CommandArguments& arguments);
int runCopyCommand(const CommandArguments& arguments);
int runSqlCommand(const CommandArguments& arguments);
int runDiffCommand(const CommandArguments& arguments);
int runExportCommand(const CommandArguments& arguments);
int runSampleCommand(const CommandArguments& arguments);
