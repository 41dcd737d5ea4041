// Export files written for real: formula protection, CSV and JSON Lines bytes, streaming through
// the temporary file, chunk splitting, progress and cancellation, and the destination left whole
// when a write fails or an export is cancelled.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <thread>

#include "analysis/AnalysisFixtures.h"
#include "analysis/export/SafeExporter.h"
#include "engine/core/TabularEngineError.h"
#include "engine/operations/RowFormatting.h"

namespace {
using Headers = std::vector<std::string>;
using SafeExporter::TextRows;

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // directory_iterator gives no fixed order, so the names are sorted to compare equal to a
    // literal list. A leftover temporary file would show up as an extra name.
    std::sort(names.begin(), names.end());
    return names;
}

// Every row of `dataset` as text rows, read through TabularDataset::row.
TextRows rowsOf(const TabularDataset& dataset) {
    TextRows rows;
    for (std::int64_t i = 0; i < dataset.rowCount(); ++i) rows.push_back(*dataset.row(i));
    return rows;
}
}  // namespace

TEST(SafeExporter, FormulaProtection) {
    // A leading =, +, @, tab or CR always earns an apostrophe, even in "+1". A leading minus earns
    // one unless the whole value reads as a number, so "-1.25e3" and "-inf" stay while "-" and "-
    // 5" change.
    const std::pair<std::string, std::string> cases[] = {
        {"=SUM(A1:A3)", "'=SUM(A1:A3)"},
        {"+1", "'+1"},
        {"@x", "'@x"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"-5", "-5"},
        {"-1.25e3", "-1.25e3"},
        {"-abc", "'-abc"},
        {"-", "'-"},
        {"", ""},
        {" =1", " =1"},
        {"a=b", "a=b"},
        {"-inf", "-inf"},
        {"- 5", "'- 5"},
        // The first code point decides: a combining mark or LF after the trigger does not hide it.
        {"=\xCC\x81x", "'=\xCC\x81x"},
        {"\r\nx", "'\r\nx"},
        {"\xC3\xA9=", "\xC3\xA9="},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(SafeExporter::sanitizeForExcelFormulaInjection(value), expected) << value;
    }
}

TEST(SafeExporter, CsvLinesProtectValuesButNeverHeaders) {
    const Headers headers{"=h", "b", "c"};
    // The header count fixes the width of each line: the one-value row is padded to "short,," and
    // the fourth value of the last row is cut.
    const TextRows rows{{"=1", "-2", "x"}, {"short"}, {"a", "b", "c", "dropped"}};
    EXPECT_EQ(SafeExporter::serialize(headers, rows, ExportFormat::csv, true), "=h,b,c\n'=1,-2,x\nshort,,\na,b,c\n");
    EXPECT_EQ(SafeExporter::serialize(headers, rows, ExportFormat::csv, false), "=h,b,c\n=1,-2,x\nshort,,\na,b,c\n");
    EXPECT_EQ(SafeExporter::serialize(headers, {}, ExportFormat::csv, true), "=h,b,c\n");
}

TEST(SafeExporter, CsvQuotesFieldsThatNeedIt) {
    const Headers headers{"a,b", "q"};
    // Protection comes before quoting, so "=a,b" gains its apostrophe inside the quotes. A lone CR
    // needs quoting just as LF does.
    const TextRows rows{{"x,y", "say \"hi\""}, {"line\nbreak", "cr\rhere"}, {"=a,b", "plain"}};
    EXPECT_EQ(SafeExporter::serialize(headers, rows, ExportFormat::csv, true),
              "\"a,b\",q\n\"x,y\",\"say \"\"hi\"\"\"\n\"line\nbreak\",\"cr\rhere\"\n\"'=a,b\",plain\n");
}

TEST(SafeExporter, JsonLinesSortKeysAndKeepEveryValueAsText) {
    EXPECT_EQ(SafeExporter::serialize({"b", "a"}, {{"1", "2"}}, ExportFormat::jsonl, false),
              "{\"a\":\"2\",\"b\":\"1\"}\n");
    EXPECT_EQ(SafeExporter::serialize({"k", "v", "k"}, {{"first", "=x", "second"}, {}}, ExportFormat::jsonl, true),
              "{\"k\":\"second\",\"v\":\"'=x\"}\n{\"k\":\"\",\"v\":\"\"}\n")
        << "the later of two equal headers wins; missing values are empty strings";
    // JSON Lines has no header line, so no rows means no bytes, whereas CSV still writes its
    // header.
    EXPECT_EQ(SafeExporter::serialize({"a"}, {}, ExportFormat::jsonl, true), "");
}

TEST(SafeExporter, FormatNamesAndChunkNames) {
    EXPECT_EQ(rawValue(ExportFormat::csv), "CSV");
    EXPECT_EQ(id(ExportFormat::jsonl), "JSONL");
    EXPECT_EQ(fileExtension(ExportFormat::jsonl), "jsonl");
    EXPECT_EQ(kAllExportFormats.front(), ExportFormat::csv);
    // The number is padded to at least three digits and grows beyond that, so part 1000 is not
    // cut.
    EXPECT_EQ(SafeExporter::chunkFileName("orders", 2, ExportFormat::csv), "orders_part002.csv");
    EXPECT_EQ(SafeExporter::chunkFileName("orders", 1000, ExportFormat::jsonl), "orders_part1000.jsonl");
}

TEST(SafeExporter, DatasetExportStreamsTheSameBytesAsSerialize) {
    // Several MiB with quoting, protection triggers and short rows, so the output crosses many flushes.
    std::string csv = "id,text,n\n";
    for (int i = 0; i < 60000; ++i) {
        // The i % 5 test comes before i % 11, so row 55 ends in a formula while row 11 stops after
        // two fields and becomes a short row. Every seventh row holds a comma and doubled quotes.
        csv += std::to_string(i) + (i % 7 == 0 ? ",\"q,\"\"uoted\"\"\"" : ",plain value here") +
               (i % 5 == 0    ? ",=1+2\n"
                : i % 11 == 0 ? "\n"
                              : ",-3.5\n");
    }
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "big.csv", csv);
    const TextRows rows = rowsOf(*dataset);
    // Both formats go to the same path, so the second export also has to replace the first one's
    // file completely.
    for (ExportFormat format : kAllExportFormats) {
        const auto path = dir.path() / "out";
        SafeExporter::exportDataset(*dataset, std::nullopt, path, format, true);
        EXPECT_EQ(readFile(path), SafeExporter::serialize(dataset->headers, rows, format, true)) << rawValue(format);
    }
    // Small files for the cases where stored bytes could be copied but must not be.
    const char* oddFiles[] = {
        "a,b\r\n1,2\r\n3,4\r\n", "a,b\n1,2,extra\n1\n1,\n,\n", "a\n\n=x\n-1\n-x\n\tx\n",
        "a;b\n1,5;=2\n",         "a,b\n\xFF,=1\nok,2\n",       "a,b\n\"q\"x,2\n1,@\n",
    };
    for (const char* bytes : oddFiles) {
        DatasetPtr odd = loadFixture(dir, "odd.csv", bytes);
        for (bool protection : {true, false}) {
            SafeExporter::exportDataset(*odd, std::nullopt, dir.path() / "odd.out", ExportFormat::csv, protection);
            // serialize() is the reference: it works from parsed values and ends lines with LF, so
            // source bytes copied through unchanged, such as CRLF endings, would show as a
            // difference.
            EXPECT_EQ(readFile(dir.path() / "odd.out"),
                      SafeExporter::serialize(odd->headers, rowsOf(*odd), ExportFormat::csv, protection))
                << bytes;
        }
    }
    // Removed so that the folder listing at the end names just the files this test still expects.
    std::filesystem::remove(dir.path() / "odd.csv");
    std::filesystem::remove(dir.path() / "odd.out");

    // The rows are out of order on purpose, and 99999 lies past the 60,000 loaded rows; the
    // expected text stands in an empty row for it.
    const std::vector<std::int64_t> picked{5, 2, 99999};
    SafeExporter::exportDataset(*dataset, picked, dir.path() / "picked.csv", ExportFormat::csv, false);
    EXPECT_EQ(
        readFile(dir.path() / "picked.csv"),
        SafeExporter::serialize(dataset->headers, {*dataset->row(5), *dataset->row(2), {}}, ExportFormat::csv, false))
        << "rows in list order; an index past the end writes an empty row";
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"big.csv", "out", "picked.csv"}))
        << "no temporary file is left behind";
}

TEST(SafeExporter, TextRowsExportAndOverwrite) {
    TempDir dir;
    // The old content is longer than the new, so overwriting in place without truncating would
    // leave a visible tail.
    const std::string path = dir.write("result.csv", "old content that is longer than the new one\n");
    SafeExporter::exportRows({"n"}, {{"1"}, {"+2"}}, path, ExportFormat::csv, true);
    EXPECT_EQ(readFile(path), "n\n1\n'+2\n");
}

TEST(SafeExporter, FailedWritesReportTheSystemErrorAndLeaveNoTrace) {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", "a\n1\n");
    // Only SystemError is accepted, and a normal return is reported as a failure, so a silent
    // success cannot pass.
    const auto expectError = [&](const std::filesystem::path& path, const char* text) {
        try {
            SafeExporter::exportDataset(*dataset, std::nullopt, path, ExportFormat::csv, true);
            ADD_FAILURE() << "export to " << path << " succeeded";
        } catch (const SystemError& error) {
            EXPECT_STREQ(error.what(), text);
        }
    };
    // exportDataset does not create a missing parent folder, unlike splitExport, and the listing
    // below confirms that none appeared.
    expectError(dir.path() / "missing" / "out.csv", "No such file or directory");
    std::filesystem::create_directory(dir.path() / "folder");
    expectError(dir.path() / "folder", "Is a directory");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"folder", "t.csv"}));
}

TEST(SafeExporter, WriteFailureMidStreamKeepsTheOldFileAndEarlierChunks) {
    // A file-size limit makes the kernel fail writes past it (EFBIG) without a full disk.
    std::string csv = "a\nsmall\n" + std::string(300000, 'x') + "\n";
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", csv);
    // Both files must be written before the size limit is set: the source alone is 300,009 bytes,
    // three times what the limit allows.
    const std::string destination = dir.write("out.csv", "previous\n");

    rlimit original{};
    getrlimit(RLIMIT_FSIZE, &original);
    // The default action of SIGXFSZ ends the process. With the signal ignored, write fails with
    // EFBIG instead, and the exporter can report it.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = original;
    // Only the soft limit is lowered, so the process may raise it again afterwards without special
    // rights.
    limited.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    // Errors are only collected while the limit is in force and are checked once the limit and the
    // handler are back, since both affect the whole process.
    std::string singleError, splitError;
    try {
        SafeExporter::exportDataset(*dataset, std::nullopt, destination, ExportFormat::csv, true);
    } catch (const SystemError& error) {
        singleError = error.what();
    }
    try {
        // With one row per chunk, "small" makes a complete first file of 8 bytes, and the
        // 300,000-character row then fails in the second.
        SafeExporter::splitExport(*dataset, std::nullopt, (dir.path() / "parts").string(), "t", 1, ExportFormat::csv,
                                  true);
    } catch (const SystemError& error) {
        splitError = error.what();
    }
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(singleError, "File too large");
    EXPECT_EQ(readFile(destination), "previous\n") << "the destination is untouched";
    EXPECT_EQ(splitError, "File too large");
    EXPECT_EQ(folderEntries(dir.path() / "parts"), (std::vector<std::string>{"t_part001.csv"}));
    EXPECT_EQ(readFile(dir.path() / "parts" / "t_part001.csv"), "a\nsmall\n");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"out.csv", "parts", "t.csv"}));
}

TEST(SafeExporter, SplitWritesNumberedSelfContainedChunks) {
    std::string csv = "id\n";
    for (int i = 0; i < 2500; ++i) csv += std::to_string(i) + "\n";
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", csv);
    // Neither folder exists yet, so splitExport has to create the whole path.
    const auto folder = dir.path() / "new" / "nested";
    const std::vector<std::string> files =
        SafeExporter::splitExport(*dataset, std::nullopt, folder.string(), "orders", 1000, ExportFormat::csv, true);
    ASSERT_EQ(files, (std::vector<std::string>{(folder / "orders_part001.csv").string(),
                                               (folder / "orders_part002.csv").string(),
                                               (folder / "orders_part003.csv").string()}));
    // 2,500 rows at 1,000 a chunk leave 500 for the last file. The newline count below is one
    // higher because of the header line.
    const std::size_t expectedRows[] = {1000, 1000, 500};
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string content = readFile(files[i]);
        EXPECT_EQ(content.substr(0, 3), "id\n") << "every chunk has its own header line";
        EXPECT_EQ(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')), expectedRows[i] + 1);
    }
    EXPECT_EQ(readFile(files[2]).substr(0, 8), "id\n2000\n");

    const std::vector<std::int64_t> three{2, 0, 1};
    // A chunk size of zero or less acts as one row per file, so three picked rows give three
    // files, and the first holds row 2 because list order is kept.
    for (std::int64_t chunkSize : {0, -4}) {
        const auto out = dir.path() / ("single" + std::to_string(chunkSize));
        const auto written =
            SafeExporter::splitExport(*dataset, three, out.string(), "s", chunkSize, ExportFormat::jsonl, true);
        ASSERT_EQ(written.size(), 3u);
        EXPECT_EQ(readFile(written[0]), "{\"id\":\"2\"}\n");
    }

    const auto untouched = dir.path() / "never";
    // An empty list selects no rows, while std::nullopt selects them all; the two must not be
    // confused.
    EXPECT_TRUE(SafeExporter::splitExport(*dataset, std::vector<std::int64_t>{}, untouched.string(), "s", 10,
                                          ExportFormat::csv, true)
                    .empty());
    EXPECT_FALSE(std::filesystem::exists(untouched)) << "an empty selection creates no folder";

    // A regular file stands where a parent folder is needed, so creating the folder fails.
    const std::string blocker = dir.write("blocker", "file");
    EXPECT_THROW(SafeExporter::splitExport(*dataset, std::nullopt, blocker + "/sub", "s", 10, ExportFormat::csv, true),
                 SystemError);
}

namespace {
// A CSV file of `rowCount` rows whose values keep the protecting serializer busy.
std::string wideCsv(int rowCount) {
    std::string csv = "id,formula,text\n";
    // Row 7 becomes "7,=A7,some text to write", so its second field needs an apostrophe when
    // protection is on.
    for (int i = 0; i < rowCount; ++i) csv += std::to_string(i) + ",=A" + std::to_string(i) + ",some text to write\n";
    return csv;
}

// Cancels `progress` from another thread once at least `rows` rows are written.
class CancelAfterRows {
public:
    // The thread polls the counter and has no other way out, so the export must reach `rows`;
    // otherwise the loop never ends. `progress` is held by reference and must outlive this object.
    CancelAfterRows(ExportProgress& progress, std::int64_t rows)
        : thread_([&progress, rows] {
              while (progress.rowsWritten() < rows) std::this_thread::yield();
              progress.cancel();
          }) {}
    // Joining here means that, once the scope closes, cancel() has been called and no thread still
    // touches the progress object.
    ~CancelAfterRows() { thread_.join(); }

private:
    std::thread thread_;
};
}  // namespace

TEST(SafeExporter, ProgressCountsEveryRowOfEveryFile) {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", wideCsv(10000));
    ExportProgress single;
    EXPECT_TRUE(
        SafeExporter::exportDataset(*dataset, std::nullopt, dir.path() / "all.csv", ExportFormat::csv, true, &single));
    EXPECT_EQ(single.rowsWritten(), 10000);
    ExportProgress split;
    // Row 1 is picked twice and counts twice. Seven picks at three per chunk make files of 3, 3
    // and 1 rows, and the counter runs on across them.
    const std::vector<std::int64_t> rows{3, 1, 4, 1, 5, 9, 2};
    EXPECT_EQ(SafeExporter::splitExport(*dataset, rows, (dir.path() / "parts").string(), "t", 3, ExportFormat::jsonl,
                                        true, &split)
                  .size(),
              3u);
    EXPECT_EQ(split.rowsWritten(), 7);
}

TEST(SafeExporter, CancelledSingleFileLeavesTheDestinationAsItWas) {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", wideCsv(300000));
    const std::string destination = dir.write("out.jsonl", "previous\n");

    ExportProgress cancelledFirst;
    // Cancelling before the start must also make the export return false.
    cancelledFirst.cancel();
    EXPECT_FALSE(
        SafeExporter::exportDataset(*dataset, std::nullopt, destination, ExportFormat::jsonl, true, &cancelledFirst));

    ExportProgress midway;
    // Starts as true so that the check below passes only if exportDataset really returned false.
    bool completed = true;
    {
        // Waiting for one written row makes the cancel arrive mid-export, and 300,000 rows leave
        // plenty still to write when it does.
        CancelAfterRows canceller(midway, 1);
        completed =
            SafeExporter::exportDataset(*dataset, std::nullopt, destination, ExportFormat::jsonl, true, &midway);
    }
    EXPECT_FALSE(completed);
    EXPECT_GT(midway.rowsWritten(), 0);
    EXPECT_LT(midway.rowsWritten(), 300000);
    EXPECT_EQ(readFile(destination), "previous\n");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"out.jsonl", "t.csv"}))
        << "no temporary file remains";
}

TEST(SafeExporter, CancelledSplitKeepsTheCompleteChunksOnly) {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", wideCsv(300000));
    const auto folder = dir.path() / "parts";
    ExportProgress progress;
    std::vector<std::string> files;
    {
        // The cancel comes no earlier than row 2,500, inside the third chunk, so at least two
        // chunks are complete by then.
        CancelAfterRows canceller(progress, 2500);
        files = SafeExporter::splitExport(*dataset, std::nullopt, folder.string(), "t", 1000, ExportFormat::csv, true,
                                          &progress);
    }
    ASSERT_GE(files.size(), 2u);
    // 300 files would mean the whole dataset was written and the cancel had no effect.
    ASSERT_LT(files.size(), 300u);
    std::vector<std::string> expectedNames;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Chunk numbers start at 1. Below 300 files the three-digit padding keeps name order equal
        // to number order, so this list matches the sorted folder listing.
        expectedNames.push_back(SafeExporter::chunkFileName("t", static_cast<std::int64_t>(i) + 1, ExportFormat::csv));
        EXPECT_EQ(files[i], (folder / expectedNames.back()).string());
        const std::string content = readFile(files[i]);
        EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1001) << "each kept chunk is complete";
    }
    EXPECT_EQ(folderEntries(folder), expectedNames) << "the chunk being written when cancelled leaves nothing";
}
