// Reading a source again with other choices from the bytes a load kept: a file's mapping, a
// decompressed file, standard input. Every reading from kept bytes must give what a fresh load
// with the same choices gives, without reading the file again (it is gone by then); a file that
// changed since is read afresh, and what is kept never doubles the memory of a load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <variant>

#include "engine/formats/TabularEngine.h"
#include "support/StdinFeed.h"
#include "support/TempDir.h"
#include "support/IcuConversion.h"

namespace {

// Leading comment lines, ';' fields, a quoted field with doubled quotes and accented names: each
// reading choice changes what this reads as.
std::string commentedRows(int rows) {
    // Without a comment prefix or skipped lines, this line is the first thing a reader meets,
    // ahead of the column names, so those two choices change which line the names come from.
    std::string text = "# exported 2026-12-01\ncity;note;pop\n";
    const char* const cities[] = {"Zürich", "Kraków", "Málaga", "Øresund"};
    for (int row = 0; row < rows; ++row) {
        // Row 0 becomes Zürich;"a ""b"", c";1000. The comma inside the quotes and the doubled
        // quotes make the comma delimiter and the quote modes matter, and the accented city does
        // the same for the encoding.
        text += std::string(cities[row % 4]) + ";" + (row % 3 == 0 ? "\"a \"\"b\"\", c\"" : "plain") + ";" +
                std::to_string(1000 + row) + "\n";
        // A second comment line after the third data row, so that a comment prefix has to work
        // beyond the top of the file. Read as data, it has one field where the other rows have
        // three.
        if (row == 2) text += "# checked\n";
    }
    return text;
}

// A failed command ends only this helper, since ASSERT returns from the function it stands in; the
// calling test carries on with a recorded failure. Callers put the quotes around paths themselves.
void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A load's dataset, or the text of its failure.
using Outcome = std::variant<DatasetPtr, std::string>;

// Turns a thrown std::exception into its message, so a choice that makes a load fail can be
// compared like one that succeeds. Exceptions of other types still pass through to the test.
Outcome outcomeOf(const std::function<DatasetPtr()>& load) {
    try {
        return load();
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void expectSameOutcome(const Outcome& expected, const Outcome& actual, const std::string& what) {
    // Both must have succeeded or both failed before anything is unpacked: std::get throws on a
    // variant that holds the other alternative.
    ASSERT_EQ(expected.index(), actual.index()) << what;
    if (const auto* error = std::get_if<std::string>(&expected)) {
        EXPECT_EQ(std::get<std::string>(actual), *error) << what;
        return;
    }
    // The file name is not compared here, because a load from standard input is named differently
    // from the fresh load of the same bytes by path. The test checks the name itself.
    const TabularDataset& e = *std::get<DatasetPtr>(expected);
    const TabularDataset& a = *std::get<DatasetPtr>(actual);
    EXPECT_EQ(a.format, e.format) << what;
    EXPECT_EQ(a.delimiter, e.delimiter) << what;
    EXPECT_EQ(a.headers, e.headers) << what;
    EXPECT_EQ(a.columnTypes, e.columnTypes) << what;
    EXPECT_EQ(a.data.view(), e.data.view()) << what;
    // Compared inside EXPECT_TRUE, so a mismatch reports the source and choice but does not print
    // the offsets.
    EXPECT_TRUE(a.rowOffsets == e.rowOffsets) << what;
    EXPECT_TRUE(a.rowLengths == e.rowLengths) << what;
    EXPECT_EQ(a.loadFacts.encoding, e.loadFacts.encoding) << what;
    EXPECT_EQ(a.loadFacts.compression, e.loadFacts.compression) << what;
    EXPECT_EQ(a.loadFacts.quotesAsPlainBytes, e.loadFacts.quotesAsPlainBytes) << what;
    EXPECT_EQ(a.loadFacts.jsonKey, e.loadFacts.jsonKey) << what;
    EXPECT_EQ(a.loadFacts.jsonKeys, e.loadFacts.jsonKeys) << what;
    EXPECT_EQ(a.loadFacts.irregularRowCount(), e.loadFacts.irregularRowCount()) << what;
}

// Starts from default options, so a choice differs from plain detection only in the fields its
// function sets.
LoadOptions choices(std::function<void(LoadOptions&)> set) {
    LoadOptions options;
    set(options);
    return options;
}

// The delimited reading choices, each on its own and a few together.
std::vector<std::pair<std::string, LoadOptions>> delimitedChoices() {
    // The same list is applied to UTF-8 and windows-1252 sources, so an encoding that fits one
    // source misreads another. A wrong or failing choice is still a useful case: rereading must
    // give the same dataset or the same message as a fresh load.
    return {
        {"detected", {}},
        {"comma", choices([](LoadOptions& o) { o.delimiter = ','; })},
        {"tab", choices([](LoadOptions& o) { o.delimiter = '\t'; })},
        {"no header", choices([](LoadOptions& o) { o.noHeader = true; })},
        {"skip 2", choices([](LoadOptions& o) { o.skipLines = 2; })},
        {"comment #", choices([](LoadOptions& o) { o.commentPrefix = "#"; })},
        {"quotes none", choices([](LoadOptions& o) { o.quotes = QuoteMode::none; })},
        {"quotes standard, ';', skip 1, no header", choices([](LoadOptions& o) {
             o.quotes = QuoteMode::standard;
             o.delimiter = ';';
             // Skipping one line passes the leading comment and leaves the column names first;
             // with noHeader they are then to be read as a row of data.
             o.skipLines = 1;
             o.noHeader = true;
         })},
        {"ISO-8859-1", choices([](LoadOptions& o) { o.encoding = "ISO-8859-1"; })},
        {"windows-1252, comment #", choices([](LoadOptions& o) {
             o.encoding = "windows-1252";
             o.commentPrefix = "#";
         })},
        {"UTF-8", choices([](LoadOptions& o) { o.encoding = "UTF-8"; })},
        {"unknown encoding", choices([](LoadOptions& o) { o.encoding = "no-such-charset"; })},
    };
}

// One source read once with detection, then again with each choice.
struct Source {
    std::string name;   // the file's name
    std::string bytes;  // what it holds
    // Chooses only how the kept load gets its bytes. The fresh loads it is compared with read a
    // file in either case.
    bool throughStandardInput;
    std::vector<std::pair<std::string, LoadOptions>> choices;
};

std::string gzip(const TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.write(name, bytes);
    // With -c the compressed bytes go to the redirected output and the plain file stays, so both
    // end up in the directory.
    shell("gzip -c '" + path + "' > '" + path + ".gz'");
    return readFile(path + ".gz");
}

}  // namespace

// The order matters: load once and keep the source, make all fresh loads while the file exists,
// delete it, then read again from what was kept.
TEST(ReadingAgain, KeptBytesReadWithOtherChoicesGiveWhatAFreshLoadGives) {
    TempDir dir;
    const std::string utf8 = commentedRows(60);
    const std::string wrapped = R"({"small": [{"x": 1}], "large": [{"y": "ä"}, {"y": 2}], "n": 3})";
    const std::vector<Source> sources = {
        {"mapped.csv", utf8, false, delimitedChoices()},
        // Found to be windows-1252 and transcoded; the mapping is what is kept.
        {"latin.csv", encoded(utf8, "windows-1252"), false, delimitedChoices()},
        {"rows.csv.gz", gzip(dir, "rows-plain.csv", utf8), false, delimitedChoices()},
        {"piped.csv", encoded(utf8, "windows-1252"), true, delimitedChoices()},
        {"piped.csv.gz", gzip(dir, "piped-plain.csv", utf8), true, delimitedChoices()},
        {"piped.json", wrapped, true, {{"largest", {}}, {"small", choices([](LoadOptions& o) {
                                                             o.jsonKey = "small";
                                                         })}}},
    };
    for (const Source& source : sources) {
        const std::string path = dir.write(source.name, source.bytes);
        const std::string loaded = source.throughStandardInput ? "-" : path;
        TabularEngine::KeptLoad first;
        {
            // The feed lives only in this block, so it is gone before the rereads, which name
            // standard input again but have to use the kept bytes.
            std::optional<StdinFeed> feed;
            if (source.throughStandardInput) {
                feed.emplace(source.bytes, source.bytes.size());
                feed->release();
            }
            first = TabularEngine::loadFileKeepingSource(loaded, {}, {});
        }
        ASSERT_TRUE(first.source) << source.name;
        std::vector<Outcome> fresh;
        for (const auto& [what, options] : source.choices)
            fresh.push_back(outcomeOf([&] { return TabularEngine::loadFile(path, options); }));
        // Gone from the disk: whatever loads now comes from the kept bytes.
        std::filesystem::remove(path);
        // Goes by index because fresh[c] was made from choices[c] in the same order.
        for (std::size_t c = 0; c < source.choices.size(); ++c) {
            const auto& [what, options] = source.choices[c];
            TabularEngine::KeptLoad again;
            // If the load throws, again is never assigned and its dataset stays null, which skips
            // the name and source checks below.
            const Outcome outcome = outcomeOf([&] {
                // Each choice is given the first load's source, not the previous reread's, so one
                // choice cannot affect the next.
                again = TabularEngine::loadFileKeepingSource(loaded, options, {}, first.source);
                return again.dataset;
            });
            expectSameOutcome(fresh[c], outcome, source.name + ", " + what);
            if (again.dataset) {
                EXPECT_EQ(again.dataset->fileName, source.throughStandardInput ? "standard input" : source.name);
                // What is kept is the first read's bytes or nothing, never a copy.
                EXPECT_TRUE(!again.source || again.source == first.source) << source.name << ", " << what;
            }
        }
    }
}

TEST(ReadingAgain, WhatIsKeptCostsNoMemoryBesideTheDatasetExceptForStandardInput) {
    TempDir dir;
    const std::string utf8 = commentedRows(60);
    const std::string latin = encoded(utf8, "windows-1252");
    LoadOptions latinChoice;
    latinChoice.encoding = "windows-1252";
    struct Case {
        std::string what;
        std::string path;
        LoadOptions options;
        std::string piped;  // standard input's bytes when `path` is "-"
        // The expected owner of the kept bytes: no one, the file's mapping, the buffer the dataset
        // already uses, or a separate copy. The copy is expected only for transcoded standard
        // input, which cannot be opened and read a second time as a file can.
        enum { nothing, mapping, datasetBytes, ownCopy } kept;
    } const cases[] = {
        {"UTF-8 file", dir.write("plain.csv", utf8), {}, {}, Case::mapping},
        {"windows-1252 file", dir.write("latin.csv", latin), {}, {}, Case::mapping},
        {"UTF-8 gzip", dir.path() / "plain.csv.gz", {}, {}, Case::datasetBytes},
        {"UTF-8 gzip read as windows-1252", dir.path() / "plain.csv.gz", latinChoice, {}, Case::nothing},
        {"windows-1252 gzip", dir.path() / "latin.csv.gz", {}, {}, Case::nothing},
        {"JSON array, rewritten in its buffer",
         dir.write("array.json", R"([{"a": 1}, {"a": 2}])"),
         {},
         {},
         Case::nothing},
        {"UTF-8 on standard input", "-", {}, utf8, Case::datasetBytes},
        {"windows-1252 on standard input", "-", {}, latin, Case::ownCopy},
    };
    gzip(dir, "wrapped.json", R"({"small": [{"x": 1}], "large": [{"y": 2}]})");  // and wrapped.json.gz
    // Creates plain.csv.gz and latin.csv.gz, which the table above only names, so it must run
    // before the loop. The -k keeps the plain files, which other cases load.
    shell("gzip -k '" + (dir.path() / "plain.csv").string() + "' '" + (dir.path() / "latin.csv").string() + "'");
    for (const Case& c : cases) {
        std::optional<StdinFeed> feed;
        if (c.path == "-") {
            feed.emplace(c.piped, c.piped.size());
            feed->release();
        }
        const TabularEngine::KeptLoad load = TabularEngine::loadFileKeepingSource(c.path, c.options, {});
        ASSERT_TRUE(load.dataset) << c.what;
        if (c.kept == Case::nothing) {
            EXPECT_FALSE(load.source) << c.what;
            continue;
        }
        ASSERT_TRUE(load.source) << c.what;
        const ByteBuffer& kept = *load.source->bytes;
        // Comparing two truth values checks both directions: a mapping where one is expected, and
        // no mapping in the other cases.
        EXPECT_EQ(kept.isFileMapping(), c.kept == Case::mapping) << c.what;
        if (c.kept != Case::mapping) {
            // Separates the last two kinds: true is required for datasetBytes and false for
            // ownCopy.
            EXPECT_EQ(load.dataset->data.sameBytesAs(kept), c.kept == Case::datasetBytes) << c.what;
        }
    }
}

TEST(ReadingAgain, AFileChangedSinceItWasReadOrAnotherZipMemberIsReadAfresh) {
    TempDir dir;
    LoadOptions semicolon;
    semicolon.delimiter = ';';
    const std::string plain = dir.write("rows.csv", "a;b\n1;2\n");
    shell("gzip -k '" + plain + "'");
    for (const std::string& path : {plain, plain + ".gz"}) {
        const TabularEngine::KeptLoad first = TabularEngine::loadFileKeepingSource(path, {}, {});
        ASSERT_TRUE(first.source) << path;
        EXPECT_TRUE(first.source->standsFor(path, ""));
        // Written again in place (a mapping sees it) and with other bytes.
        dir.write("rows.csv", "a;b\n1;2\n3;4\n");
        // The compressed file changes only when it is made again, and -f lets gzip replace the
        // existing one. The first round leaves it alone, so the second still starts from one row.
        if (path.ends_with(".gz")) shell("gzip -f -k '" + plain + "'");
        EXPECT_FALSE(first.source->standsFor(path, "")) << path;
        const TabularEngine::KeptLoad again = TabularEngine::loadFileKeepingSource(path, semicolon, {}, first.source);
        // The old content has the single row 1;2 and the new one adds 3;4, so a count of two shows
        // that the new content was read.
        EXPECT_EQ(again.dataset->rowCount(), 2) << path;
        EXPECT_NE(again.source, first.source) << path;
        dir.write("rows.csv", "a;b\n1;2\n");
    }

    dir.write("north.csv", "city\nOslo\n");
    dir.write("south.csv", "city\nLisbon\nMálaga\n");
    // Changing directory first stores the members under their bare names, which the member options
    // below must match. It affects only the command's own shell, not the test process.
    shell("cd '" + dir.path().string() + "' && zip -q cities.zip north.csv south.csv");
    const std::string zip = (dir.path() / "cities.zip").string();
    LoadOptions north;
    north.member = "north.csv";
    LoadOptions south;
    south.member = "south.csv";
    const TabularEngine::KeptLoad first = TabularEngine::loadFileKeepingSource(zip, north, {});
    ASSERT_TRUE(first.source);
    // The archive is unchanged and the path is the same; the member alone makes the source unfit.
    EXPECT_FALSE(first.source->standsFor(zip, "south.csv"));
    const TabularEngine::KeptLoad other = TabularEngine::loadFileKeepingSource(zip, south, {}, first.source);
    // Rows count from zero, so this is the second city of south.csv. The kept north.csv has only
    // the row Oslo and could not supply it.
    EXPECT_EQ(other.dataset->cell(1, 0), "Málaga");
    // A kept source stands only for its own path.
    EXPECT_FALSE(first.source->standsFor(plain, "north.csv"));
}
