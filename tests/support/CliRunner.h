// Runs the real gridwren-cli binary and captures its exit status, standard output and error.
#pragma once

#include <string>
#include <vector>

struct CliResult {
    int status = -1;     // exit status
    std::string out;     // standard output
    std::string err;     // standard error
};

CliResult runCli(const std::vector<std::string>& arguments);
