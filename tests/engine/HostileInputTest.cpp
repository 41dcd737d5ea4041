// Files and inputs built to hurt: deep JSON nesting on a small thread stack, files that are not
// regular files, files that change while they are read, runaway regular expressions, and sizes
// at the edge of the 64-bit range.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/core/FileReading.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"
#include "engine/core/TabularEngineError.h"
#include "engine/operations/ColumnStatistics.h"
#include "engine/operations/RowFiltering.h"
#include "support/LoadError.h"
#include "support/TempDir.h"

namespace {

// AddressSanitizer's red zones around locals make every frame several times larger, and more so
// without optimisation, and ThreadSanitizer's builds need more stack too; they get a larger stack
// so that the test still checks the cap.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kLoaderStackBytes = 8u << 20;
#else
constexpr std::size_t kLoaderStackBytes = 1u << 20;
#endif

// Runs `work` on a thread with a 1 MiB stack, like the window's loader threads.
void onSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kLoaderStackBytes);
    pthread_t thread;
    auto body = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// `depth` arrays, one inside the other, around nothing.
std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }
// `depth` objects, one inside the other: {"k":{"k":…{}…}}.
std::string nestedObjects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 1; i < depth; ++i) text += "{\"k\":";
    return text + "{}" + std::string(depth - 1, '}');
}

constexpr const char* kTooDeep =
    "Unable to parse file: Invalid JSON: The JSON document was too deep (too many nested objects and arrays)";

}  // namespace

TEST(HostileInput, DeepJsonNestingFailsCleanlyOnASmallStack) {
    TempDir dir;
    // At most 1023 arrays and objects nest in one row; the row object is one of them.
    struct Case {
        std::string name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"limit.json", "[{\"a\":" + nestedArrays(1022) + "}]", "(loaded)"},
        {"over.json", "[{\"a\":" + nestedArrays(1023) + "}]", kTooDeep + std::string(" (in the value at byte 1)")},
        {"limit.jsonl", "{\"a\":" + nestedObjects(1022) + "}\n", "(loaded)"},
        {"objects.json", "[{\"a\":" + nestedObjects(2000) + "}]", kTooDeep + std::string(" (in the value at byte 1)")},
        {"far-over.json", "[{\"a\":" + nestedArrays(100000) + "}]",
         kTooDeep + std::string(" (in the value at byte 1)")},
        {"element.json", "[{\"a\":1}," + nestedArrays(5000) + "]", kTooDeep + std::string(" (in the value at byte 9)")},
        // A JSON Lines row is parsed alone: too deep, it is an invalid row like any other.
        {"only.jsonl", "{\"a\":" + nestedArrays(100000) + "}\n",
         "Unable to parse file: No valid JSON objects found in JSONL file."},
        {"mixed.jsonl", "{\"a\":" + nestedObjects(100000) + "}\n{\"b\":1}\n", "(loaded)"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write(c.name, c.text);
        std::string outcome;
        onSmallStack([&] { outcome = loadError(path); });
        EXPECT_EQ(outcome, c.expected) << c.name;
    }

    const std::string mixed = (dir.path() / "mixed.jsonl").string();
    onSmallStack([&] {
        DatasetPtr dataset = TabularEngine::loadFile(mixed);
        EXPECT_EQ(dataset->headers, (std::vector<std::string>{"b"}));
        EXPECT_EQ(*dataset->row(0), (RowCells{""}));  // the deep row shows empty cells
        EXPECT_EQ(*dataset->row(1), (RowCells{"1"}));
    });
}

TEST(HostileInput, OnlyRegularFilesAreRead) {
    TempDir dir;
    const std::string fifo = (dir.path() / "pipe.csv").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // No writer ever opens the pipe: before, the load waited in open() for ever.
    EXPECT_EQ(loadError(fifo), "Only regular files can be opened; this is a named pipe.");
    // Devices would be read until memory runs out.
    EXPECT_EQ(loadError("/dev/zero"), "Only regular files can be opened; this is a character device.");
    EXPECT_EQ(loadError("/dev/urandom"), "Only regular files can be opened; this is a character device.");
    EXPECT_EQ(loadError(dir.path().string()), "Is a directory");
    // A symbolic link to a regular file is a regular file.
    const std::string target = dir.write("real.csv", "a\n1\n");
    std::filesystem::create_symlink(target, dir.path() / "link.csv");
    EXPECT_EQ(loadError((dir.path() / "link.csv").string()), "(loaded)");
}

TEST(HostileInput, AFileThatShrinksWhileReadIsReported) {
    TempDir dir;
    struct Case {
        std::string name;
        std::size_t rows;  // sizes below, inside and above the read-while-indexing threshold
    };
    const Case cases[] = {{"small.csv", 100}, {"medium.csv", 20000}, {"large.csv", 300000}};
    for (const Case& c : cases) {
        std::string text = "id,name\n";
        for (std::size_t row = 0; row < c.rows; ++row) text += std::to_string(row) + ",some text for the row\n";
        const std::string path = dir.write(c.name, text);
        setAfterFirstReadForTesting([&] { ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(text.size() / 2)), 0); });
        EXPECT_EQ(loadError(path), "The file changed while it was being read.") << c.name;
        setAfterFirstReadForTesting({});
    }

    // A file that grows while it is read loads with everything that was there when reading ended.
    std::string text = "id\n";
    for (int row = 0; row < 100000; ++row) text += std::to_string(row) + "\n";
    const std::string growing = dir.write("growing.csv", text);
    setAfterFirstReadForTesting([&] { std::ofstream(growing, std::ios::app) << "extra\n"; });
    DatasetPtr dataset = TabularEngine::loadFile(growing);
    setAfterFirstReadForTesting({});
    EXPECT_EQ(dataset->rowCount(), 100001);
    EXPECT_EQ(dataset->cell(100000, 0), "extra");
}

TEST(HostileInput, RunawayRegularExpressionsMatchNothing) {
    // ^(a+)+$ backtracks exponentially on a run of a's that ends in another letter.
    const std::string text = "v\n" + std::string(31, 'a') + "b\naaaa\n" + std::string(31, 'a') + "c\n";
    DatasetPtr dataset = TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "t.csv", TabularFormat::csv);
    EXPECT_EQ(filterRowIndices(*dataset, "^(a+)+$", true, true), (RowIndices{1}));
    EXPECT_EQ(filterRowIndices(*dataset, "^(a+)+[bc]$", true, false), (RowIndices{0, 2}));
}

TEST(HostileInput, ExtremeCountsStayInRange) {
    DatasetPtr dataset =
        TabularEngine::loadData(ByteBuffer::copyOf("a\n1\n"), std::nullopt, "t.csv", TabularFormat::csv);
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(computeColumnStats(*dataset, kMax).columnName, "Column 9223372036854775808");
    EXPECT_EQ(computeColumnStats(*dataset, -1).columnName, "Column 0");
    EXPECT_EQ(computeColumnStats(*dataset, std::numeric_limits<std::int64_t>::min()).columnName,
              "Column -9223372036854775807");
    EXPECT_THROW(SampleDatasetGenerator::generateLogisticsCSVData(kMax), std::bad_alloc);
}

TEST(HostileInput, TheStreamedSampleIsTheGeneratedSample) {
    // 30,000 rows are about 3 MB: several pieces.
    std::string streamed;
    std::size_t pieces = 0;
    SampleDatasetGenerator::writeLogisticsCSV(30000, [&](std::string_view piece) {
        streamed.append(piece);
        ++pieces;
    });
    EXPECT_GT(pieces, 2u);
    EXPECT_EQ(streamed, SampleDatasetGenerator::generateLogisticsCSVData(30000).view());
}

TEST(HostileInput, RunningOutOfMemoryIsReportedByName) {
    const auto failing = []() -> int { throw std::bad_alloc(); };
    try {
        reportingMemoryShortage("sort the rows", failing);
        FAIL() << "no error";
    } catch (const ResourceError& error) {
        EXPECT_STREQ(error.what(), "Not enough memory to sort the rows.");
    }
    EXPECT_EQ(ResourceError::fileTooLarge(3'000'000'000).what(),
              std::string("Not enough memory to load this file (3.0 GB)."));
    EXPECT_EQ(ResourceError::fileTooLarge(812).what(), std::string("Not enough memory to load this file (812 bytes)."));
}
