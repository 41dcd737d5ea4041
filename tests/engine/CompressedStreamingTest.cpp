// Compressed files decompressed with the row scan following behind: archives made here with the
// libraries (ISA-L's deflate for gzip, libbz2 for single- and multi-stream bzip2) load exactly as
// the plain file does; the first rows of a large file are handed out while the rest has not even
// been written to the pipe it comes through, and progress counts the compressed bytes; damage and truncation found after the scan has begun
// still fail the load with the compressed offset.
#include <gtest/gtest.h>

#include <bzlib.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TabularEngineError.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/input/StreamedDecompression.h"
#include "support/StdinFeed.h"
#include "support/TempDir.h"

namespace {

// Rows of about 70 bytes, every ninth with a quoted field that holds a line break and a comma, so
// that the scan's quote state crosses the decoder's commits.
std::string csvRows(int rows) {
    std::string text = "id,city,amount,note\n";
    const char* const cities[] = {"Zürich", "Lisbon", "Kraków", "Oslo", "Málaga"};
    for (int row = 0; row < rows; ++row) {
        text += std::to_string(row) + "," + cities[row % 5] + "," + std::to_string(row * 37 % 10007) + ".25,";
        text += row % 9 == 0 ? "\"held at customs,\nsecond line\"" : "delivered on time to the loading dock";
        text += "\n";
    }
    return text;
}

std::string gzipped(const std::string& plain) {
    std::string out(plain.size() + plain.size() / 2 + 1024, '\0');
    auto stream = std::make_unique<isal_zstream>();
    isal_deflate_init(stream.get());
    stream->gzip_flag = IGZIP_GZIP;
    stream->end_of_stream = 1;
    stream->next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(plain.data()));
    stream->avail_in = static_cast<std::uint32_t>(plain.size());
    stream->next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream->avail_out = static_cast<std::uint32_t>(out.size());
    EXPECT_EQ(isal_deflate(stream.get()), COMP_OK);
    EXPECT_EQ(stream->internal_state.state, ZSTATE_END);
    out.resize(stream->total_out);
    return out;
}

std::string bzipped(std::string_view plain) {
    auto size = static_cast<unsigned>(plain.size() + plain.size() / 100 + 600);
    std::string out(size, '\0');
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(plain.data()),
                                       static_cast<unsigned>(plain.size()), 9, 0, 0),
              BZ_OK);
    out.resize(size);
    return out;
}

// One bzip2 stream per `piece` bytes of `plain`, concatenated, as pbzip2 writes them. `starts`
// receives the offset of each stream.
std::string bzippedInStreams(const std::string& plain, std::size_t piece, std::vector<std::size_t>* starts = nullptr) {
    std::string out;
    for (std::size_t at = 0; at < plain.size(); at += piece) {
        if (starts) starts->push_back(out.size());
        out += bzipped(std::string_view(plain).substr(at, piece));
    }
    return out;
}

void expectSameDataset(const TabularDataset& expected, const TabularDataset& actual, const std::string& what) {
    EXPECT_EQ(actual.headers, expected.headers) << what;
    EXPECT_EQ(actual.columnTypes, expected.columnTypes) << what;
    ASSERT_EQ(actual.data.view(), expected.data.view()) << what;
    ASSERT_EQ(actual.rowCount(), expected.rowCount()) << what;
    EXPECT_TRUE(actual.rowOffsets == expected.rowOffsets) << what;
    EXPECT_TRUE(actual.rowLengths == expected.rowLengths) << what;
    EXPECT_EQ(actual.loadFacts.irregularRowCount(), expected.loadFacts.irregularRowCount()) << what;
    EXPECT_EQ(actual.loadFacts.uniformFieldCount, expected.loadFacts.uniformFieldCount) << what;
}

std::string loadError(const std::string& path) {
    try {
        TabularEngine::loadFile(path);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(loaded)";
}

// The byte offset an error text names.
std::uint64_t namedOffset(const std::string& error) {
    const std::size_t at = error.find("at byte ");
    return at == std::string::npos ? 0 : std::stoull(error.substr(at + 8));
}

// What standard input holds back until the first rows are out: the rest is well past the point
// where they are handed out.
constexpr std::size_t kHeldBack = 64u << 10;

// The rows and their compressed forms, made once for every test (compressing takes longest).
struct Archives {
    std::string plain = csvRows(130000);  // about 8.5 MB: many commits, and pieces on every core
    std::string gz = gzipped(plain);
    std::vector<std::size_t> streamStarts;                                // of `pbzip2`
    std::string pbzip2 = bzippedInStreams(plain, 900000, &streamStarts);  // pbzip2's layout
};
const Archives& archives() {
    static const Archives made;
    return made;
}

}  // namespace

TEST(CompressedStreaming, ArchivesMadeHereLoadExactlyAsThePlainFile) {
    TempDir dir;
    const std::string& plain = archives().plain;
    const DatasetPtr expected = TabularEngine::loadFile(dir.write("rows.csv", plain));
    const std::size_t half = plain.size() / 2;
    const struct {
        const char* name;
        std::string bytes;
        const char* compression;
    } cases[] = {
        {"rows.csv.gz", archives().gz, "gzip"},
        {"rows.csv.bz2", bzipped(plain), "bzip2"},
        // pbzip2's layout: one stream per 900 kB, decoded on every core.
        {"pbzip2.csv.bz2", archives().pbzip2, "bzip2"},
        // Small streams: pieces of many streams each.
        {"small.csv.bz2", bzippedInStreams(plain, 20000), "bzip2"},
        // `cat a.bz2 b.bz2` of two halves: streams too large to be held apart are decoded in order.
        {"cat.csv.bz2",
         bzipped(std::string_view(plain).substr(0, half)) + bzipped(std::string_view(plain).substr(half)), "bzip2"},
    };
    for (const auto& c : cases) {
        const DatasetPtr loaded = TabularEngine::loadFile(dir.write(c.name, c.bytes));
        ASSERT_TRUE(loaded->loadFacts.compression) << c.name;
        EXPECT_EQ(*loaded->loadFacts.compression, c.compression) << c.name;
        expectSameDataset(*expected, *loaded, c.name);
    }
}

TEST(CompressedStreaming, RowsReadWhileTheStreamArrivesGiveThePlainFilesTypesAndIrregularRows) {
    // Rows read in steps of 64 KiB while the rest arrives: single cells in the early rows (which
    // that reading sees, starting from no evidence) and in the late ones (which the load reads,
    // starting from the sample's) decide a column's type, and rows of the wrong width stand in
    // both. Column 1: integers, one word early; 2: integers, one decimal late; 3: numbers, one
    // leading-zero number early; 4: booleans, one date late (no type stands); 5: integers
    // throughout; 6: plain text with a quoted line break early.
    StreamedDecompression::setRowPassStepForTesting(64u << 10);
    const int rowCount = 120000;
    std::string plain = "id,a,b,c,d,e,f\n";
    for (int row = 0; row < rowCount; ++row) {
        const std::string id = std::to_string(row);
        plain += id + "," + (row == 10001 ? "word" : id) + "," + (row == 110001 ? "2.5" : id) + "," +
                 (row == 20002 ? "0042" : id) + "," + (row == 115001 ? "2024-01-01" : (row % 2 ? "yes" : "no")) + "," +
                 id + "," + (row == 30003 ? "\"two\nlines\"" : "text");
        if (row == 5000 || row == 118000) plain += ",extra";
        if (row == 7000) plain.resize(plain.size() - 5);  // a field short
        plain += "\n";
    }
    TempDir dir;
    const DatasetPtr expected = TabularEngine::loadFile(dir.write("rows.csv", plain));
    const std::vector<std::int64_t> irregular{5000, 7000, 118000};
    ASSERT_TRUE(expected->loadFacts.irregularRows);
    EXPECT_EQ(*expected->loadFacts.irregularRows, irregular);
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"rows.csv.gz", gzipped(plain)},
                                      {"rows.csv.bz2", bzippedInStreams(plain, 300000)}}) {
        const DatasetPtr loaded = TabularEngine::loadFile(dir.write(name, bytes));
        expectSameDataset(*expected, *loaded, name);
        ASSERT_TRUE(loaded->loadFacts.irregularRows) << name;
        EXPECT_EQ(*loaded->loadFacts.irregularRows, irregular) << name;
    }
    StreamedDecompression::setRowPassStepForTesting(StreamedDecompression::kRowPassStep);
}

TEST(CompressedStreaming, ProgressCountsTheCompressedBytesUpToTheFileSize) {
    TempDir dir;
    for (const auto& [name, bytes] :
         {std::pair<std::string, std::string>{"rows.csv.gz", archives().gz}, {"rows.csv.bz2", archives().pbzip2}}) {
        std::vector<std::uint64_t> reads;
        std::uint64_t total = 0;
        LoadObserver observer;
        observer.progress = [&](std::uint64_t read, std::uint64_t size) {
            reads.push_back(read);
            total = size;
        };
        TabularEngine::loadFile(dir.write(name, bytes), LoadOptions{}, observer);
        EXPECT_EQ(total, bytes.size()) << name;
        ASSERT_FALSE(reads.empty()) << name;
        EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end())) << name;
        EXPECT_EQ(reads.back(), bytes.size()) << name;
    }
}

TEST(CompressedStreaming, FirstRowsArriveWhileTheRestIsStillToCome) {
    TempDir dir;
    const DatasetPtr expected = TabularEngine::loadFile(dir.write("rows.csv", archives().plain));
    for (const auto& [name, bytes] :
         {std::pair<std::string, std::string>{"gzip", archives().gz}, {"bzip2", archives().pbzip2}}) {
        // Standard input holds back its last 64 KiB until the first rows are out.
        StdinFeed feed(bytes, bytes.size() - kHeldBack);
        DatasetPtr firstRows;
        LoadObserver observer;
        observer.firstRows = [&](DatasetPtr rows) {
            EXPECT_FALSE(firstRows) << name << ": first rows handed out twice";
            firstRows = std::move(rows);
            feed.release();
        };
        const DatasetPtr loaded = TabularEngine::loadFile("-", LoadOptions{}, observer);
        expectSameDataset(*expected, *loaded, name);

        ASSERT_TRUE(firstRows) << name;
        EXPECT_EQ(firstRows->headers, expected->headers) << name;
        EXPECT_EQ(firstRows->rowCount(), 1000) << name;
        for (std::int64_t row = 0; row < firstRows->rowCount(); ++row) {
            ASSERT_EQ(*firstRows->row(row), *expected->row(row)) << name << ", row " << row;
        }
        ASSERT_TRUE(firstRows->loadFacts.compression);
        EXPECT_EQ(*firstRows->loadFacts.compression, name);
    }
}

TEST(CompressedStreaming, DamageFoundAfterTheScanHasBegunFailsWithItsOffset) {
    TempDir dir;
    const std::string& gz = archives().gz;

    // Cut short far past the first rows, which were handed out (and the rows up to them indexed)
    // before the rest came through the pipe.
    const std::string cut = gz.substr(0, gz.size() * 3 / 4);
    {
        StdinFeed feed(cut, cut.size() - kHeldBack);
        bool firstRowsSeen = false;
        LoadObserver observer;
        observer.firstRows = [&](DatasetPtr) {
            firstRowsSeen = true;
            feed.release();
        };
        try {
            TabularEngine::loadFile("-", LoadOptions{}, observer);
            FAIL() << "a cut gzip loaded";
        } catch (const TabularEngineError& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to parse file: The gzip data is cut short at byte " +
                                                     std::to_string(cut.size()) + " of the compressed file.");
        }
        EXPECT_TRUE(firstRowsSeen);
    }

    // A flipped byte in the seventh of pbzip2's streams: found by the worker decoding it, reported
    // at an offset inside that stream, like the one decoder would.
    const std::vector<std::size_t>& starts = archives().streamStarts;
    std::string bz = archives().pbzip2;
    ASSERT_GT(starts.size(), 8u);
    const std::size_t flipped = (starts[6] + starts[7]) / 2;
    bz[flipped] = static_cast<char>(bz[flipped] ^ 0x21);
    const std::string damaged = loadError(dir.write("damaged.csv.bz2", bz));
    EXPECT_NE(damaged.find("The bzip2 data is damaged at byte "), std::string::npos) << damaged;
    EXPECT_GE(namedOffset(damaged), starts[6]) << damaged;
    EXPECT_LE(namedOffset(damaged), starts[7]) << damaged;

    // The last stream cut short.
    const std::string& shortBz = archives().pbzip2;
    const std::string lastCut = shortBz.substr(0, shortBz.size() - 100);
    EXPECT_EQ(loadError(dir.write("cut.csv.bz2", lastCut)),
              "Unable to parse file: The bzip2 data is cut short at byte " + std::to_string(lastCut.size()) +
                  " of the compressed file.");
}
