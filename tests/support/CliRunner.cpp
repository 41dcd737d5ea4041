#include "support/CliRunner.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "support/TempDir.h"

namespace {
std::string quoted(const std::string& argument) {
    std::string out = "'";
    for (char c : argument) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}
}  // namespace

CliResult runCli(const std::vector<std::string>& arguments) {
    TempDir scratch;
    std::string command = quoted(GRIDWREN_CLI_PATH);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    command += " >" + quoted((scratch.path() / "out").string()) + " 2>" + quoted((scratch.path() / "err").string()) +
               " </dev/null";
    CliResult result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readAll(scratch.path() / "out");
    result.err = readAll(scratch.path() / "err");
    return result;
}
