// gridwren-cli under an address-space limit and a thread limit, on a 2,000,000-row file: every
// command either succeeds or fails with the out-of-memory text; none aborts, and an export leaves
// no temporary file behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

class CliLimits : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempDir();
        file_ = (folder_->path() / "two-million.csv").string();
        const CliResult sample = runCli({"sample", "--rows", "2000000", "--output", file_});
        ASSERT_EQ(sample.status, 0) << sample.err;
        fs::permissions(folder_->path(), fs::perms::all);  // readable by the second user
        fs::permissions(file_, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // The commands of the table, writing into `outputs`.
    static std::vector<std::vector<std::string>> commands(const fs::path& outputs) {
        return {
            {"info", file_},
            {"count", file_, "--search", "customs hold"},
            {"stats", file_, "--column", "7"},
            {"rows", file_, "--sort", "7", "--limit", "3"},
            {"export", file_, "--output", (outputs / "export.csv").string()},
        };
    }

    // Runs every command with `prefix` before it and checks the outcome; with `mustSucceed`, every
    // command has to succeed.
    static void expectCleanOutcomes(const std::string& prefix, const std::string& label, bool mustSucceed = false) {
        TempDir outputs;
        fs::permissions(outputs.path(), fs::perms::all);
        for (const std::vector<std::string>& command : commands(outputs.path())) {
            const CliResult result = runCli(command, {.prefix = prefix, .stdoutPath = ""});
            const std::string name = label + " " + command[0];
            EXPECT_TRUE(result.status == 0 || (result.status == 1 && !mustSucceed))
                << name << " ended with " << result.status << ": " << result.err;
            if (result.status == 1) {
                EXPECT_EQ(result.err.rfind("Not enough memory", 0), 0u) << name << ": " << result.err;
            } else if (result.status == 0) {
                EXPECT_EQ(result.err, "") << name;
            }
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(outputs.path())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << label << " left " << entry.path();
        }
    }

    static TempDir* folder_;
    static std::string file_;
};
TempDir* CliLimits::folder_ = nullptr;
std::string CliLimits::file_;

// The smallest address space, in MB, in which `command` succeeds (to within 32 MB); by default
// `info`, the load alone.
int smallestLoadingAddressSpace(const std::string& file, std::vector<std::string> command = {"info"}) {
    command.push_back(file);
    int fails = 128;
    int loads = 4096;
    while (loads - fails > 32) {
        const int middle = (fails + loads) / 2;
        const CliResult result =
            runCli(command, {.prefix = "prlimit --as=" + std::to_string(middle) + "000000", .stdoutPath = ""});
        (result.status == 0 ? loads : fails) = middle;
    }
    return loads;
}

}  // namespace

TEST_F(CliLimits, AnAddressSpaceJustAboveOrBelowTheLoadNeverAborts) {
    if (kBuiltWithSanitizer) GTEST_SKIP() << "an address-space limit breaks the sanitizers' shadow memory";
    const int needed = smallestLoadingAddressSpace(file_);
    for (const int megabytes : {needed - 40, needed + 8, needed * 3 / 2}) {
        expectCleanOutcomes("prlimit --as=" + std::to_string(megabytes) + "000000", std::to_string(megabytes) + " MB");
    }
    // With room to spare every command succeeds.
    const CliResult roomy = runCli({"info", file_}, {.prefix = "prlimit --as=8000000000", .stdoutPath = ""});
    EXPECT_EQ(roomy.status, 0) << roomy.err;
}

TEST_F(CliLimits, FewerThreadsThanCoresNeverAbort) {
    if (kBuiltWithSanitizer) GTEST_SKIP() << "the sanitizers start threads of their own";
    // A thread limit counts every process of the user, so it needs a user of its own.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the commands as a second user";
    if (std::system("command -v setpriv >/dev/null && command -v prlimit >/dev/null && id nobody >/dev/null") != 0) {
        GTEST_SKIP() << "needs setpriv, prlimit and the user nobody";
    }
    for (const int threads : {1, 2, 3}) {
        expectCleanOutcomes(
            "setpriv --reuid=nobody --regid=nogroup --clear-groups prlimit --nproc=" + std::to_string(threads),
            std::to_string(threads) + " threads", /*mustSucceed=*/true);
    }
}

// The statistics of a column holding cells of 96 MB need little more address space than the load:
// a cell is neither copied while it is counted nor kept whole in the figures (each copy would
// take 96 MB; the margin allows for the limit's effect on the threads, which varies from run to run).
TEST(CliLimitsOfOneCell, StatisticsOfHugeCellsStayWithinTheLoadsMemory) {
    if (kBuiltWithSanitizer) GTEST_SKIP() << "an address-space limit breaks the sanitizers' shadow memory";
    TempDir dir;
    const std::string cell(96u << 20, 'x');
    const std::string file = dir.write("cell.csv", "a,b\n" + cell + ",1\n" + cell + ",2\nshort,3\n");
    const int load = smallestLoadingAddressSpace(file);
    const int statistics = smallestLoadingAddressSpace(file, {"stats", "--column", "0"});
    EXPECT_LT(statistics, load + 160) << "the load needs " << load << " MB";
    const CliResult stats = runCli({"stats", file, "--column", "0"});
    ASSERT_EQ(stats.status, 0) << stats.err;
    EXPECT_NE(stats.out.find(R"("uniqueCount":2,)"), std::string::npos);
    EXPECT_LT(stats.out.size(), std::size_t{4} << 20) << "the figures keep at most 1 MiB of a value";
}
