// Runs the real gridwren-cli binary and captures its exit status, standard output and error.
#pragma once

#include <string>
#include <vector>

struct CliResult {
    int status = -1;  // exit status
    std::string out;  // standard output
    std::string err;  // standard error
};

CliResult runCli(const std::vector<std::string>& arguments);

// How to run the binary when the defaults do not do: shell text put before the command (for
// example "ulimit -s 1024;" or "prlimit --as=2000000000"), and a file that receives standard
// output instead of the capture (for example /dev/full). With keepStandardInput the prefix may
// pipe into the binary ("cat FILE |").
struct CliEnvironment {
    std::string prefix;
    std::string stdoutPath;
    bool keepStandardInput = false;  // standard input is what the prefix pipes in, not /dev/null
};
CliResult runCli(const std::vector<std::string>& arguments, const CliEnvironment& environment);

// `argument` quoted for the shell.
std::string shellQuoted(const std::string& argument);
