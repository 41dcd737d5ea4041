// Files loaded through a read-only mapping instead of a copy: the same datasets as the read path,
// and a file cut short under the mapping reported instead of crashing the process.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/core/FileReading.h"
#include "engine/core/TabularEngineError.h"
#include "engine/formats/TabularEngine.h"
#include "engine/operations/RowFiltering.h"
#include "support/LoadError.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kChanged = "The file changed while it was being read.";

// Copies every file instead of mapping it while alive.
class CopyingEverything {
public:
    CopyingEverything() { setMappingThresholdForTesting(UINT64_MAX); }
    ~CopyingEverything() { setMappingThresholdForTesting(0); }
};

DatasetPtr loadCopied(const std::string& path) {
    CopyingEverything copying;
    return TabularEngine::loadFile(path);
}

// A CSV of `rows` rows of about 40 bytes.
std::string manyRows(std::size_t rows) {
    std::string text = "id,name,amount\n";
    for (std::size_t row = 0; row < rows; ++row) {
        text +=
            std::to_string(row) + ",\"customer " + std::to_string(row % 97) + "\"," + std::to_string(row * 7) + "\n";
    }
    return text;
}

void expectSameDataset(const TabularDataset& read, const TabularDataset& mapped, const std::string& name) {
    EXPECT_FALSE(read.data.isFileMapping()) << name;
    EXPECT_EQ(read.format, mapped.format) << name;
    EXPECT_EQ(read.delimiter, mapped.delimiter) << name;
    EXPECT_EQ(read.headers, mapped.headers) << name;
    EXPECT_EQ(read.columnTypes, mapped.columnTypes) << name;
    EXPECT_EQ(read.fileSizeBytes, mapped.fileSizeBytes) << name;
    ASSERT_EQ(read.rowCount(), mapped.rowCount()) << name;
    for (std::int64_t row = 0; row < read.rowCount(); ++row) {
        ASSERT_EQ(*read.row(row), *mapped.row(row)) << name << " row " << row;
    }
}

}  // namespace

TEST(FileMapping, MappedFilesLoadLikeReadOnes) {
    TempDir dir;
    const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // A last row that ends exactly at a page end: the scanners' padding lies past the file.
    std::string pageSized = "a,b\n";
    while (pageSized.size() + 4 < 2 * pageSize) pageSized += "1,2\n";
    pageSized += std::string(2 * pageSize - pageSized.size(), 'x');
    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {"quoted.csv", "name,note\n\"a, b\",\"line one\nline two\"\n\"say \"\"hi\"\"\",plain\n"},
        {"semicolon.csv", "a;b;c\n1,5;2;3\n4;5\n"},
        {"crlf-bom.csv", "\xEF\xBB\xBFid,v\r\n1,x\r\n\r\n2,y"},
        {"broken-utf8.csv", "k,v\n\xFF\xFE,caf\xC3\n"},
        {"tabs.tsv", "a\tb\n1\t\"q\"\n"},
        {"events.jsonl", "{\"a\":1,\"b\":\"x\"}\n  {\"a\":2}\n\n{\"c\":[1,2]}"},
        {"page-sized.csv", pageSized},
        {"many.csv", manyRows(50000)},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write(c.name, c.text);
        DatasetPtr read = loadCopied(path);
        DatasetPtr mapped = TabularEngine::loadFile(path);
        EXPECT_TRUE(mapped->data.isFileMapping()) << c.name;
        expectSameDataset(*read, *mapped, c.name);
        EXPECT_EQ(filterRowIndices(*read, "1", false, false), filterRowIndices(*mapped, "1", false, false)) << c.name;
    }

    // JSON arrays are rewritten into rows of their own, so they are always read.
    const std::string array = dir.write("array.json", "[{\"a\":1},{\"a\":2}]");
    DatasetPtr arrayDataset = TabularEngine::loadFile(array);
    EXPECT_FALSE(arrayDataset->data.isFileMapping());
    EXPECT_EQ(arrayDataset->rowCount(), 2);
    // Errors stay the same on the mapped path.
    for (const auto& [name, text] :
         {std::pair{"blank.jsonl", "\n\n"}, {"broken.jsonl", "{\"a\":1\n"}, {"blank.csv", "\n"}}) {
        const std::string path = dir.write(name, text);
        const std::string mappedError = loadError(path);
        CopyingEverything copying;
        EXPECT_EQ(loadError(path), mappedError) << name;
    }
}

TEST(FileMapping, AFileCutShortWhileMappedIsReported) {
    TempDir dir;
    const std::string text = manyRows(200000);  // about 8 MB

    // Cut before the index scan reaches the rest of the file.
    const std::string path = dir.write("cut-during-load.csv", text);
    setAfterFirstReadForTesting([&] { ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(text.size() / 2)), 0); });
    EXPECT_EQ(loadError(path), kChanged);
    setAfterFirstReadForTesting({});

    // Cut after the load, before a search reads the rows again.
    const std::string later = dir.write("cut-after-load.csv", text);
    DatasetPtr dataset = TabularEngine::loadFile(later);
    EXPECT_NO_THROW(dataset->checkFileUnchanged());
    ASSERT_EQ(truncate(later.c_str(), 4096), 0);
    const RowIndices found = filterRowIndices(*dataset, "customer 5", false, false);
    EXPECT_LT(found.size(), 200000u / 97 * 11);  // rows past the cut read as zeros and match nothing
    try {
        dataset->checkFileUnchanged();
        FAIL() << "no error after the file was cut";
    } catch (const ResourceError& error) {
        EXPECT_STREQ(error.what(), kChanged);
    }

    // Cut by another thread while scans run.
    const std::string racing = dir.write("cut-during-scan.csv", text);
    DatasetPtr scanned = TabularEngine::loadFile(racing);
    std::atomic<bool> scanning{false};
    std::thread cutter([&] {
        while (!scanning.load()) std::this_thread::yield();
        EXPECT_EQ(truncate(racing.c_str(), static_cast<off_t>(text.size() / 3)), 0);
    });
    std::uint64_t lineEnds = 0;
    for (int pass = 0; pass < 20; ++pass) {
        scanning.store(true);
        for (char byte : scanned->data.view()) lineEnds += byte == '\n';
    }
    cutter.join();
    for (char byte : scanned->data.view()) lineEnds += byte == '\n';  // one whole pass after the cut
    EXPECT_GT(lineEnds, 0u);
    EXPECT_THROW(scanned->checkFileUnchanged(), ResourceError);
}

// Faults in other mappings go to the handler installed before ours.
TEST(FileMapping, BusErrorsOutsideMappedDatasetsStillEndTheProcess) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer handles SIGBUS itself before any handler of ours";
#endif
    TempDir dir;
    const std::string path = dir.write("plain.bin", std::string(1 << 16, 'x'));
    DatasetPtr guarded = TabularEngine::loadFile(dir.write("guarded.csv", "a\n1\n"));  // installs the handler
    EXPECT_EXIT(
        {
            const int file = open(path.c_str(), O_RDONLY);
            auto* bytes = static_cast<volatile const char*>(mmap(nullptr, 1 << 16, PROT_READ, MAP_SHARED, file, 0));
            if (ftruncate(open(path.c_str(), O_WRONLY), 0) != 0) _exit(3);
            std::printf("%d", bytes[1 << 15]);
            _exit(0);
        },
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer's handler was there before ours: it reports the fault and exits, or
        // aborts when abort_on_error is set.
        [](int status) {
            return (WIFEXITED(status) && WEXITSTATUS(status) == 1) ||
                   (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
        },
        "AddressSanitizer: BUS");
#else
        testing::KilledBySignal(SIGBUS), "");
#endif
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(FileMapping, AnIndexThatCannotFitFailsWithTheClearMessage) {
    // 20 MB of two-byte rows: 120 MB of row index. Run in a child with 64 MiB of address space
    // to spare, where the mapping would fit but the index cannot.
    TempDir dir;
    std::string text = "v\n";
    text.reserve(20'000'002);
    while (text.size() < 20'000'002) text += "1\n";
    const std::string path = dir.write("tiny-rows.csv", text);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
        const rlimit addressSpace{limit, limit};
        if (setrlimit(RLIMIT_AS, &addressSpace) != 0) _exit(2);
        _exit(loadError(path) == "Not enough memory to load this file (20 MB)." ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
#endif

// A mapping sees what is written to the file after the load: every operation's closing check
// reports a change in place, an append and a cut, while a file replaced by a new one under the
// same name leaves the loaded rows intact.
TEST(FileMapping, WritesAfterTheLoadAreReported) {
    TempDir dir;
    const std::string text = manyRows(1000);
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> write;
        bool reported;
    };
    const Case cases[] = {
        {"rewritten in place",
         [&](const std::string& path) {
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(static_cast<std::streamoff>(text.size() / 2));
             file << "X";
         },
         true},
        {"appended to", [](const std::string& path) { std::ofstream(path, std::ios::app) << "1,x,2\n"; }, true},
        {"cut short", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 100), 0); }, true},
        {"replaced by rename",
         [&](const std::string& path) {
             const std::string other = path + ".new";
             std::ofstream(other) << "other,file\n1,2\n";
             ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write(std::string(c.name) + ".csv", text);
        // An old modification time, so that a write within the clock's tick still changes it.
        const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
        DatasetPtr dataset = TabularEngine::loadFile(path);
        ASSERT_TRUE(dataset->data.isFileMapping()) << c.name;
        EXPECT_NO_THROW(dataset->checkFileUnchanged()) << c.name;
        c.write(path);
        if (c.reported) {
            EXPECT_THROW(dataset->checkFileUnchanged(), ResourceError) << c.name;
        } else {
            EXPECT_NO_THROW(dataset->checkFileUnchanged()) << c.name;
            EXPECT_EQ(dataset->cell(999, 0), "999") << c.name;
        }
    }
}
