/*
 * Runs the command-line binary through the shell. Prefix, quoted program path, quoted arguments
 * and redirections are joined into one command line for std::system. Output and errors go to files
 * in a scratch folder, which are read back before that folder is removed on return.
 */
#include "support/CliRunner.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "support/TempDir.h"

std::string shellQuoted(const std::string& argument) {
    // Inside single quotes only the quote itself is special, so it closes, adds an escaped quote
    // and reopens: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : argument) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}
}  // namespace

CliResult runCli(const std::vector<std::string>& arguments) { return runCli(arguments, CliEnvironment{}); }

CliResult runCli(const std::vector<std::string>& arguments, const CliEnvironment& environment) {
    TempDir scratch;
    std::string command = environment.prefix + " " + shellQuoted(GRIDWREN_CLI_PATH);
    for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
    const std::string out = environment.stdoutPath.empty() ? (scratch.path() / "out").string() : environment.stdoutPath;
    command += " >" + shellQuoted(out) + " 2>" + shellQuoted((scratch.path() / "err").string());
    if (!environment.keepStandardInput) command += " </dev/null";
    CliResult result;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code; anything but a normal exit becomes -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // With a `stdoutPath` set this file does not exist, and `out` stays empty.
    result.out = readAll(scratch.path() / "out");
    result.err = readAll(scratch.path() / "err");
    return result;
}
