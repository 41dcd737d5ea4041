// gridwren-cli against hostile arguments, files and surroundings: output that cannot be written,
// "--" and values that look like options, invalid UTF-8 in JSON output, extreme numbers, special
// and oversized files, and interruption in the middle of a write.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/CliRunner.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"

// Puts the CLI under conditions set up from outside and checks that it ends with a clear message
// or by the signal sent. In most tests runCli does this, with a shell prefix that sets limits or a
// path that receives standard output. Two tests build their own pipelines, because the reader has
// to leave early. The signal test spawns the CLI directly to know its process id, and hands it
// this environment, which POSIX leaves to the program to declare.
extern char** environ;

namespace {
namespace fs = std::filesystem;

// Matches on part of the name, so a caller need not know the full name of the temporary file. Only
// the folder itself is searched, not its subfolders.
bool hasTemporaryFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
    }
    return false;
}
}  // namespace

TEST(CliHostile, OutputThatCannotBeWrittenFails) {
    TempDir dir;
    const std::string file = dir.write("t.csv", "a,b\n1,x\n2,y\n");
    const std::vector<std::vector<std::string>> commands = {
        {"info", file},
        {"row", file, "0"},
        {"rows", file},
        {"count", file},
        {"stats", file, "--column", "0"},
        {"copy", file, "0", "--as", "json"},
        {"sql", file, "SELECT * FROM data"},
        {"diff", file, file},
        {"export", file, "--output", (dir.path() / "out.csv").string()},
        {"sample", "--rows", "10"},
        {"--version"},
    };
    for (const auto& arguments : commands) {
        // /dev/full opens normally but fails every write with ENOSPC. Short output such as that of
        // --version may meet the error only when buffers are flushed, so a command must check the
        // flush too before it reports success.
        CliResult result = runCli(arguments, {.prefix = "", .stdoutPath = "/dev/full"});
        EXPECT_EQ(result.status, 1) << arguments[0];
        EXPECT_EQ(result.err, "No space left on device\n") << arguments[0];
    }
    // A reader that goes away: the rest of a long output fails with the pipe's error.
    const fs::path errors = dir.path() / "err";
    // Without pipefail the pipeline would return the status of head, which is 0. bash is named
    // because the shell behind std::system may not know that option. A million rows are far more
    // than a pipe buffers, so the CLI is still writing when head leaves.
    const std::string pipeline = "set -o pipefail; " + shellQuoted(GRIDWREN_CLI_PATH) + " sample --rows 1000000 2>" +
                                 shellQuoted(errors.string()) + " | head -c 10 >/dev/null";
    const int raw = std::system(("bash -c " + shellQuoted(pipeline)).c_str());
    // Status 1 means the CLI saw the failed write and ended by itself; death by SIGPIPE would show
    // as 128 + 13 = 141.
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    std::ifstream errorText(errors);
    std::string line;
    std::getline(errorText, line);
    EXPECT_EQ(line, "Broken pipe");
}

TEST(CliHostile, DoubleDashEndsOptionsAndValuesMayLookLikeOptions) {
    TempDir dir;
    const std::string file = dir.write("t.csv", "a\n--x\n-y\nz\n");
    // The argument after --search is taken as its value even when it starts with dashes, and one
    // cell matches.
    EXPECT_EQ(runCli({"count", file, "--search", "--x"}).out, "1\n");
    // The query reaches the SQL engine, whatever it then makes of the comment.
    CliResult comment = runCli({"sql", file, "--", "-- first line is a comment\nSELECT 1 AS one"});
    EXPECT_NE(comment.status, 2) << comment.err;
    EXPECT_EQ(comment.err.find("usage"), std::string::npos) << comment.err;
    EXPECT_EQ(runCli({"count", file, "--search", "-y"}).out, "1\n");
    // After "--" the file and the index are still read as ordinary positional arguments.
    EXPECT_EQ(runCli({"row", "--", file, "1"}).out, "[\"-y\"]\n");
    EXPECT_EQ(runCli({"count", file, "--", "--search", "x"}).status, 2);  // two positional arguments
    EXPECT_EQ(runCli({"count", file, "--search"}).status, 2);             // a value is still required
}

TEST(CliHostile, JsonOutputIsValidUtf8) {
    TempDir dir;
    // The byte 0xFF can never occur in UTF-8, but a Linux file name may contain it. The space
    // after it also ends the hex escape in the literal.
    const std::string file = dir.write("bad\xff name.csv", "a\n1\n");
    CliResult info = runCli({"info", file});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("\"fileName\":\"bad\xEF\xBF\xBD name.csv\""), std::string::npos) << info.out;
    // The blob holds the bytes FF and 41: the first becomes U+FFFD, the second is the letter A.
    CliResult blob = runCli({"sql", file, "SELECT X'FF41' AS b"});
    ASSERT_EQ(blob.status, 0) << blob.err;
    // The literal is split because a hex escape takes in every hex digit that follows, and the A
    // would become part of \xBD.
    EXPECT_NE(blob.out.find("\"rows\":[[\"\xEF\xBF\xBD"
                            "A\"]]"),
              std::string::npos)
        << blob.out;
}

TEST(CliHostile, ExtremeNumbersDoNotOverflow) {
    TempDir dir;
    const std::string file = dir.write("t.csv", "a\n1\n2\n");
    const std::string kMax = "9223372036854775807";
    // Offset plus limit does not fit in a signed 64-bit integer, so the end of the range cannot be
    // found by simply adding them.
    CliResult rows = runCli({"rows", file, "--offset", kMax, "--limit", kMax});
    EXPECT_EQ(rows.status, 0);
    EXPECT_EQ(rows.out, "");
    EXPECT_EQ(runCli({"rows", file, "--offset", "1", "--limit", kMax}).out, "{\"row\":1,\"cells\":[\"2\"]}\n");
    // The label counts from 1, so the largest index gives 9223372036854775808, one more than a
    // signed 64-bit integer holds.
    CliResult stats = runCli({"stats", file, "--column", kMax});
    EXPECT_NE(stats.out.find("\"columnName\":\"Column 9223372036854775808\""), std::string::npos) << stats.out;
    // The sample streams: its first rows come at once however many are asked for.
    const std::string pipeline =
        shellQuoted(GRIDWREN_CLI_PATH) + " sample --rows " + kMax + " 2>/dev/null | head -c 200";
    FILE* output = popen(pipeline.c_str(), "r");
    ASSERT_NE(output, nullptr);
    // Zero-filled, so that the 12 bytes read below end in a null for the string comparison.
    char start[64] = {};
    ASSERT_EQ(fread(start, 1, 12, output), 12u);
    // Waits for the whole pipeline: once head has its 200 bytes it leaves, and the broken pipe is
    // what ends the CLI's nearly endless output.
    pclose(output);
    EXPECT_STREQ(start, "shipment_id,");
    // This number exceeds even the unsigned 64-bit range and is refused as a usage error, not cut
    // down to the maximum.
    EXPECT_EQ(runCli({"rows", file, "--limit", "99999999999999999999"}).status, 2);
}

TEST(CliHostile, SpecialAndDeepFilesFailWithAMessage) {
    TempDir dir;
    const std::string fifo = (dir.path() / "pipe.csv").string();
    // Nobody writes to this pipe, so a plain blocking open for reading would hang; the type has to
    // be found out first.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CliResult pipe = runCli({"info", fifo});
    EXPECT_EQ(pipe.status, 1);
    EXPECT_EQ(pipe.err, "Only regular files can be opened; this is a named pipe.\n");
    EXPECT_EQ(runCli({"info", "/dev/zero"}).err, "Only regular files can be opened; this is a character device.\n");

    const std::string deep =
        dir.write("deep.json", "[{\"a\":" + std::string(33000, '[') + std::string(33000, ']') + "}]");
    // The stack is cut to 1024 KB, so code that recursed through the 33000 nested arrays could
    // overflow it and crash instead of reporting the depth.
    CliResult smallStack = runCli({"info", deep}, {.prefix = "ulimit -s 1024;", .stdoutPath = ""});
    EXPECT_EQ(smallStack.status, 1);
    EXPECT_EQ(
        smallStack.err,
        "Unable to parse file: Invalid JSON: The JSON document was too deep (too many nested objects and arrays) (in "
        "the value at byte 1)\n");
}

TEST(CliHostile, AFileLargerThanTheMemoryLeftIsRefusedBeforeReading) {
    if (kBuiltWithSanitizer) GTEST_SKIP() << "an address-space limit breaks AddressSanitizer";
    TempDir dir;
    const fs::path huge = dir.path() / "huge.csv";
    dir.write("huge.csv", "a\n");
    fs::resize_file(huge, 3'000'000'000);  // sparse: no disk space used
    // The limit of 2 GB of address space is below the file's 3 GB. The message gives the size in
    // units of 1000, hence 3.0 GB.
    CliResult result = runCli({"info", huge.string()}, {.prefix = "prlimit --as=2000000000", .stdoutPath = ""});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Not enough memory to load this file (3.0 GB).\n");
}

TEST(CliHostile, ABaseNameMayNotLeaveTheFolder) {
    TempDir dir;
    const std::string file = dir.write("t.csv", "a\n1\n");
    CliResult result = runCli(
        {"export", file, "--output", (dir.path() / "parts").string(), "--chunk-size", "1", "--base-name", "../x"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        result.err,
        "The base name \"../x\" contains a path separator (/); chunk files are named inside the chosen folder only.\n");
    // Joined to the folder, "../x" would lead out of parts to this path, so the file must not be
    // here.
    EXPECT_FALSE(fs::exists(dir.path() / "x_part001.csv"));
}

TEST(CliHostile, SampleWritesAtomicallyAndLeavesNoTemporaryWhenStopped) {
    TempDir dir;
    const fs::path output = dir.path() / "s.csv";
    // Past the file size limit: the write fails with the system's text and nothing is left.
    CliResult limited = runCli({"sample", "--rows", "100000", "--output", output.string()},
                               {.prefix = "ulimit -f 100;", .stdoutPath = ""});
    // Exceeding the limit also raises SIGXFSZ, whose default action kills the process; status 1
    // requires the CLI to survive it and see the failed write.
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.err, "File too large\n");
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(hasTemporaryFile(dir.path()));

    // Interrupted while writing: the temporary file goes, the signal ends the process.
    for (int signalNumber : {SIGINT, SIGTERM}) {
        const std::string path = output.string();
        const char* arguments[] = {GRIDWREN_CLI_PATH, "sample",     "--rows", "100000000",
                                   "--output",        path.c_str(), nullptr};
        pid_t child = 0;
        // No shell stands in between, so the process id is that of the CLI and the signal reaches
        // it directly.
        ASSERT_EQ(posix_spawn(&child, GRIDWREN_CLI_PATH, nullptr, nullptr, const_cast<char**>(arguments), environ), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The signal is sent only once the temporary file exists, since an earlier one would leave
        // no clean-up to check.
        while (!hasTemporaryFile(dir.path()) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The loop also ends after 30 seconds, so this tells a started write from a timeout.
        ASSERT_TRUE(hasTemporaryFile(dir.path()));
        kill(child, signalNumber);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The process must die of the signal itself and not exit with a code, so that its parent
        // can see it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        // The next pass relies on this too: a leftover file would end its waiting loop before the
        // new process had started writing.
        EXPECT_FALSE(hasTemporaryFile(dir.path())) << signalNumber;
        EXPECT_FALSE(fs::exists(output));
    }
}
