// Files from outside: other encodings, compressed files, zip archives, layouts around the table,
// quotes read as plain bytes, JSON that wraps its records, and the count of irregular rows. The
// fixtures are made in the test (ICU for encodings, the compression tools for archives), and every
// transcoded or decompressed load is compared with the plain UTF-8 load of the same rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/TabularEngineError.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/input/Decompression.h"
#include "support/CliRunner.h"
#include "support/TempDir.h"
#include "support/IcuConversion.h"
#include "support/StdinFeed.h"

namespace {

// Rows with accented names, quoted fields with delimiters and a line break, enough of them for
// the load's pieces to split the text several times.
std::string accentedCsv(int rows) {
    std::string text = "id,city,note\n";
    const char* const cities[] = {"Zürich", "São Paulo", "Kraków", "Reykjavík", "Málaga", "Øresund"};
    for (int row = 0; row < rows; ++row) {
        text += std::to_string(row) + "," + cities[row % 6] + ",";
        text += row % 7 == 0 ? "\"crème, brûlée\nsecond line\"" : "plain";
        text += "\n";
    }
    return text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Runs a shell command that makes a fixture; fails the test when it fails.
void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

void expectSameRows(const TabularDataset& expected, const TabularDataset& actual, const std::string& what) {
    ASSERT_EQ(actual.headers, expected.headers) << what;
    ASSERT_EQ(actual.rowCount(), expected.rowCount()) << what;
    for (std::int64_t row = 0; row < expected.rowCount(); ++row) {
        ASSERT_EQ(*actual.row(row), *expected.row(row)) << what << ", row " << row;
    }
}

std::string loadError(const std::string& path, const LoadOptions& options = {}) {
    try {
        TabularEngine::loadFile(path, options);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(loaded)";
}

}  // namespace

TEST(AnyFileLoading, TranscodedAndDecompressedLoadsGiveTheRowsOfTheUtf8File) {
    TempDir dir;
    const std::string utf8 = accentedCsv(3000);
    const std::string plainPath = dir.write("plain.csv", utf8);
    const DatasetPtr plain = TabularEngine::loadFile(plainPath);
    EXPECT_EQ(plain->loadFacts.encoding, "UTF-8");
    EXPECT_FALSE(plain->loadFacts.compression);
    EXPECT_EQ(plain->cell(1, 1), "São Paulo");

    // Encodings: by byte-order mark, by detection, and by name.
    struct EncodingCase {
        std::string bytes;
        LoadOptions options;
        std::string expectedEncoding;
    };
    LoadOptions gb18030;
    gb18030.encoding = "GB18030";
    LoadOptions latin2;
    latin2.encoding = "ISO-8859-2";
    const EncodingCase encodings[] = {
        {encoded(utf8, "windows-1252"), {}, "windows-1252"},
        {"\xFF\xFE" + encoded(utf8, "UTF-16LE"), {}, "UTF-16LE"},
        {"\xFE\xFF" + encoded(utf8, "UTF-16BE"), {}, "UTF-16BE"},
        {std::string("\xFF\xFE\0\0", 4) + encoded(utf8, "UTF-32LE"), {}, "UTF-32LE"},
        {encoded(utf8, "GB18030"), gb18030, "GB18030"},
    };
    for (const EncodingCase& c : encodings) {
        const std::string path = dir.write("encoded.csv", c.bytes);
        const DatasetPtr loaded = TabularEngine::loadFile(path, c.options);
        EXPECT_EQ(loaded->loadFacts.encoding, c.expectedEncoding);
        expectSameRows(*plain, *loaded, c.expectedEncoding);
    }
    // Polish letters in ISO-8859-2, named by the user.
    const std::string polish = "miasto\nKraków\nŁódź\n";
    const DatasetPtr polishLoad = TabularEngine::loadFile(dir.write("pl.csv", encoded(polish, "ISO-8859-2")), latin2);
    EXPECT_EQ(polishLoad->cell(1, 0), "Łódź");

    // Compressions, recognised by their first bytes whatever the name.
    struct CompressionCase {
        std::string command;  // makes OUT from plain.csv
        std::string compression;
    };
    const CompressionCase compressions[] = {
        {"gzip -6 -c plain.csv > OUT", "gzip"},
        {"head -c 100000 plain.csv | gzip -c > OUT && tail -c +100001 plain.csv | gzip -1 -c >> OUT", "gzip"},
        {"zstd -q -c plain.csv > OUT", "zstd"},
        {"bzip2 -c plain.csv > OUT", "bzip2"},
        {"head -c 50000 plain.csv | bzip2 -c > OUT && tail -c +50001 plain.csv | bzip2 -c >> OUT", "bzip2"},
        {"xz -c plain.csv > OUT", "xz"},
        {"zip -q OUT plain.csv", "zip"},
    };
    int made = 0;
    for (const CompressionCase& c : compressions) {
        const std::string out = "packed" + std::to_string(made++) + ".bin";
        std::string command = c.command;
        command.replace(command.find("OUT"), 3, out);
        while (command.find("OUT") != std::string::npos) command.replace(command.find("OUT"), 3, out);
        shell("cd " + shellQuoted(dir.path().string()) + " && " + command);
        const DatasetPtr loaded = TabularEngine::loadFile((dir.path() / out).string());
        ASSERT_TRUE(loaded->loadFacts.compression) << c.command;
        EXPECT_EQ(*loaded->loadFacts.compression, c.compression) << c.command;
        expectSameRows(*plain, *loaded, c.command);
    }

    // Compressed and transcoded at once: a gzip of the UTF-16 file.
    dir.write("utf16.csv", "\xFF\xFE" + encoded(utf8, "UTF-16LE"));
    shell("cd " + shellQuoted(dir.path().string()) + " && gzip -c utf16.csv > utf16.csv.gz");
    const DatasetPtr both = TabularEngine::loadFile((dir.path() / "utf16.csv.gz").string());
    EXPECT_EQ(both->loadFacts.encoding, "UTF-16LE");
    expectSameRows(*plain, *both, "gzip of UTF-16LE");
    // A stream whose UTF-8 validation, made as it arrives, fails: detected and transcoded.
    dir.write("cp1252.csv", encoded(utf8, "windows-1252"));
    shell("cd " + shellQuoted(dir.path().string()) + " && zstd -q -c cp1252.csv > cp1252.csv.zst");
    const DatasetPtr detected = TabularEngine::loadFile((dir.path() / "cp1252.csv.zst").string());
    EXPECT_EQ(detected->loadFacts.encoding, "windows-1252");
    expectSameRows(*plain, *detected, "zstd of windows-1252");
}

TEST(AnyFileLoading, DamagedAndAmbiguousArchivesFailWithTheirReason) {
    TempDir dir;
    const std::string utf8 = accentedCsv(20000);
    dir.write("rows.csv", utf8);
    dir.write("other.csv", "a,b\n1,2\n");
    const std::string in = "cd " + shellQuoted(dir.path().string()) + " && ";
    shell(in + "gzip -c rows.csv > rows.csv.gz && head -c 40000 rows.csv.gz > cut.csv.gz");
    shell(in + "zstd -q -c rows.csv > rows.zst && head -c 20000 rows.zst > cut.zst");
    shell(in + "xz -c rows.csv > rows.xz && head -c 20000 rows.xz > cut.xz");
    shell(in + "bzip2 -c rows.csv > rows.bz2 && head -c 20000 rows.bz2 > cut.bz2");
    for (const char* name : {"cut.csv.gz", "cut.zst", "cut.xz", "cut.bz2"}) {
        const std::string error = loadError((dir.path() / name).string());
        EXPECT_NE(error.find("cut short at byte"), std::string::npos) << name << ": " << error;
    }
    // A flipped byte in the middle of the deflate stream.
    std::string gz = readFile((dir.path() / "rows.csv.gz").string());
    gz[gz.size() / 2] = static_cast<char>(gz[gz.size() / 2] ^ 0x55);
    const std::string damaged = loadError(dir.write("damaged.csv.gz", gz));
    EXPECT_NE(damaged.find("gzip data is "), std::string::npos) << damaged;

    shell(in + "zip -q two.zip rows.csv other.csv");
    const std::string twoPath = (dir.path() / "two.zip").string();
    try {
        TabularEngine::loadFile(twoPath);
        FAIL() << "an archive of two tables loaded without a choice";
    } catch (const ArchiveMemberChoice& choice) {
        EXPECT_EQ(choice.members, (std::vector<std::string>{"rows.csv", "other.csv"}));
    }
    LoadOptions member;
    member.member = "other.csv";
    const DatasetPtr other = TabularEngine::loadFile(twoPath, member);
    EXPECT_EQ(other->rowCount(), 1);
    EXPECT_EQ(other->cell(0, 1), "2");
    member.member = "missing.csv";
    EXPECT_NE(loadError(twoPath, member).find("no member named \"missing.csv\""), std::string::npos);

    // Through a pipe: the choice of a member reads the archive again, which the pipe no longer holds.
    StdinFeed feed(readFile(twoPath), std::string::npos);
    feed.release();  // the whole archive, then the pipe's end
    try {
        TabularEngine::loadFile("-");
        FAIL() << "an archive of two tables on standard input loaded without a choice";
    } catch (const ArchiveMemberChoice& choice) {
        EXPECT_EQ(choice.members, (std::vector<std::string>{"rows.csv", "other.csv"}));
    }
    member.member = "other.csv";
    const DatasetPtr piped = TabularEngine::loadFile("-", member);
    EXPECT_EQ(piped->rowCount(), 1);
    EXPECT_EQ(piped->cell(0, 1), "2");
    member.member = "rows.csv";
    EXPECT_EQ(TabularEngine::loadFile("-", member)->rowCount(), 20000);
}

TEST(AnyFileLoading, LayoutAroundTheTableIsDetectedOrChosen) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;
        LoadOptions options;
        std::vector<std::string> headers;
        std::int64_t rows;
        std::vector<std::string> firstRow;
    };
    LoadOptions noHeader;
    noHeader.noHeader = true;
    LoadOptions skipTwo;
    skipTwo.skipLines = 2;
    LoadOptions comments;
    comments.commentPrefix = "//";
    LoadOptions semicolon;
    semicolon.delimiter = ';';
    LoadOptions noQuotes;
    noQuotes.quotes = QuoteMode::none;
    const Case cases[] = {
        {"pipe.txt", "a|b|c\n1|2|3\n", {}, {"a", "b", "c"}, 1, {"1", "2", "3"}},
        {"sep.csv", "sep=;\na;b\n1,5;2\n", {}, {"a", "b"}, 1, {"1,5", "2"}},
        {"zone.tab",
         "# tz descriptions\n# written by hand, with commas, here\nCC\tTZ\tcomment\nAD\tEurope/Andorra\t\n",
         {},
         {"CC", "TZ", "comment"},
         1,
         {"AD", "Europe/Andorra", ""}},
        {"hash-header.csv", "#,name\n1,a\n2,b\n", {}, {"#", "name"}, 2, {"1", "a"}},
        {"noheader.csv", "1,2\n3,4\n", noHeader, {"Column 1", "Column 2"}, 2, {"1", "2"}},
        {"skip.csv", "title line\n\nx,y\n1,2\n", skipTwo, {"x", "y"}, 1, {"1", "2"}},
        {"comments.csv", "x,y\n// note\n1,2\n//more\n3,4\n", comments, {"x", "y"}, 2, {"1", "2"}},
        {"forced.csv", "a,b;c\n1,2;3\n", semicolon, {"a,b", "c"}, 1, {"1,2", "3"}},
        {"quotes.csv", "a,b\n\"x,y\",\"z\n", noQuotes, {"a", "b"}, 1, {"\"x", "y\"", "\"z"}},
    };
    for (const Case& c : cases) {
        const DatasetPtr loaded = TabularEngine::loadFile(dir.write(c.name, c.bytes), c.options);
        EXPECT_EQ(loaded->headers, c.headers) << c.name;
        EXPECT_EQ(loaded->rowCount(), c.rows) << c.name;
        EXPECT_EQ(*loaded->row(0), c.firstRow) << c.name;
    }
}

TEST(AnyFileLoading, TsvWithTypographicQuotesIsReadWithQuotesAsPlainBytes) {
    TempDir dir;
    // A field opens with a straight quote and closes with a typographic one: standard quoting
    // would merge every following line into it. Every line has the same number of tabs.
    std::string regular = "id\tcode\tnote\n1\t\"pnt3”\tfirst\n";
    for (int row = 2; row < 1300; ++row) regular += std::to_string(row) + "\tc\tnote " + std::to_string(row) + "\n";
    const DatasetPtr plain = TabularEngine::loadFile(dir.write("regular.tsv", regular));
    EXPECT_EQ(plain->rowCount(), 1299);
    EXPECT_EQ(plain->cell(0, 1), "\"pnt3”");
    EXPECT_EQ(plain->cell(1298, 2), "note 1299");
    EXPECT_TRUE(plain->loadFacts.quotesAsPlainBytes);
    EXPECT_EQ(plain->loadFacts.irregularRowCount(), 0);

    LoadOptions standard;
    standard.quotes = QuoteMode::standard;
    EXPECT_LT(TabularEngine::loadFile(dir.path() / "regular.tsv", standard)->rowCount(), 10);

    // A real quoted line break changes the tab count of its physical lines: quotes stay quotes.
    const DatasetPtr quoted = TabularEngine::loadFile(dir.write("quoted.tsv", "id\tnote\n1\t\"two\nlines\"\n2\tx\n"));
    EXPECT_EQ(quoted->rowCount(), 2);
    EXPECT_EQ(quoted->cell(0, 1), "two\nlines");
    EXPECT_FALSE(quoted->loadFacts.quotesAsPlainBytes);
}

TEST(AnyFileLoading, JsonObjectWrappingItsRecordsOpensTheLargestArrayOrTheChosenKey) {
    TempDir dir;
    const std::string path = dir.write("portal.json",
                                       "{\n  \"meta\": {\"source\": \"x\", \"list\": [{\"deep\": 1}]},\n"
                                       "  \"3166-1\": [\n    {\"alpha_2\": \"AD\", \"name\": \"Andorra\"},\n"
                                       "    {\"alpha_2\": \"AE\", \"name\": \"United Arab Emirates\"},\n    "
                                       "{\"alpha_2\": \"AF\", \"name\": \"Afghanistan\"}\n  ],\n"
                                       "  \"small\": [{\"k\": \"v\"}],\n  \"numbers\": [1, 2, 3]\n}\n");
    const DatasetPtr largest = TabularEngine::loadFile(path);
    EXPECT_EQ(largest->rowCount(), 3);
    EXPECT_EQ(largest->headers, (std::vector<std::string>{"alpha_2", "name"}));
    EXPECT_EQ(largest->loadFacts.jsonKey, "3166-1");
    EXPECT_EQ(largest->loadFacts.jsonKeys, (std::vector<std::string>{"3166-1", "small"}));

    LoadOptions chosen;
    chosen.jsonKey = "small";
    const DatasetPtr small = TabularEngine::loadFile(path, chosen);
    EXPECT_EQ(small->rowCount(), 1);
    EXPECT_EQ(small->cell(0, 0), "v");
    chosen.jsonKey = "numbers";
    EXPECT_NE(loadError(path, chosen).find("no array of objects under \"numbers\""), std::string::npos);

    // JSON Lines whose rows hold arrays stay JSON Lines.
    const DatasetPtr lines = TabularEngine::loadFile(dir.write("rows.jsonl", "{\"a\":[{\"b\":1}]}\n{\"a\":[]}\n"));
    EXPECT_EQ(lines->rowCount(), 2);
    EXPECT_TRUE(lines->loadFacts.jsonKey.empty());
}

TEST(AnyFileLoading, IrregularRowsAreCounted) {
    TempDir dir;
    std::string text = "a,b,c\n1,2,3\n4,5\n6,7,8,9\n\"x,y\",2,3\n10,11,12\n";
    std::string longQuote = "\"";
    for (int line = 0; line < 2100; ++line) longQuote += "line\n";
    text += "13," + longQuote + "\",15\n16,17,18\n19,\"never closed,\n20,21,22\n";
    const DatasetPtr loaded = TabularEngine::loadFile(dir.write("shapes.csv", text));
    ASSERT_TRUE(loaded->loadFacts.irregularRows);
    EXPECT_EQ(*loaded->loadFacts.irregularRows, (std::vector<std::int64_t>{1, 2, 5, 7}));

    LoadOptions noHeader;
    noHeader.noHeader = true;
    const DatasetPtr shifted = TabularEngine::loadFile(dir.path() / "shapes.csv", noHeader);
    EXPECT_EQ(*shifted->loadFacts.irregularRows, (std::vector<std::int64_t>{2, 3, 6, 8}));

    // JSON Lines: the lines that are not a valid JSON object, which show empty cells, in small
    // files and in files past the type sample's reach.
    for (const int validLines : {3, 5000}) {
        std::string lines;
        for (int line = 0; line < validLines; ++line) lines += "{\"a\":" + std::to_string(line) + ",\"b\":\"x\"}\n";
        lines.insert(0, "{\"a\":1,\"b\":\"y\"}\n{\"a\":2,\"b\":\n");
        lines += "{\"a\": not json}\n[1,2]\n";
        const DatasetPtr json = TabularEngine::loadFile(dir.write("shapes.jsonl", lines));
        ASSERT_TRUE(json->loadFacts.irregularRows) << validLines;
        const auto last = static_cast<std::int64_t>(validLines) + 2;
        EXPECT_EQ(*json->loadFacts.irregularRows, (std::vector<std::int64_t>{1, last, last + 1})) << validLines;
        EXPECT_EQ(json->cell(1, 0), "");
    }
}

// Rows that all hold the header's field count and no quote are noted, so that a column can be
// found counting from a row's end; one quote byte or one irregular row anywhere, or a first line
// that is a row itself, and nothing is noted.
TEST(AnyFileLoading, RowsOfOneShapeWithoutQuotesAreNoted) {
    struct Case {
        const char* name;
        std::string text;
        bool noHeader;
        std::size_t expected;
    };
    const std::string many = [] {
        std::string rows;
        for (int row = 0; row < 5000; ++row) rows += std::to_string(row) + ",x," + std::to_string(row % 7) + "\n";
        return rows;
    }();
    const Case cases[] = {
        {"plain.csv", "a,b,c\n" + many, false, 3},
        {"tabs.tsv", "a\tb\n1\t2\n3\t4\n", false, 2},
        {"quoted-header.csv", "\"a\",b\n1,2\n", false, 2},
        {"quoted-cell.csv", "a,b,c\n" + many + "1,\"2\",3\n", false, 0},
        {"inch-mark.csv", "a,b\n5\"3,x\n", false, 0},
        {"short-row.csv", "a,b,c\n" + many + "1,2\n", false, 0},
        {"no-header.csv", "a,b,c\n" + many, true, 0},
        {"rows.jsonl", "{\"a\":1}\n", false, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        LoadOptions options;
        options.noHeader = c.noHeader;
        const DatasetPtr loaded = TabularEngine::loadFile(dir.write(c.name, c.text), options);
        EXPECT_EQ(loaded->loadFacts.uniformFieldCount, c.expected) << c.name;
    }
    // The sample, built from bytes in memory rather than a file.
    EXPECT_EQ(SampleDatasetGenerator::generateLogisticsDataset(100)->loadFacts.uniformFieldCount, 11u);
}

TEST(AnyFileLoading, UnknownEncodingNameIsRefused) {
    TempDir dir;
    LoadOptions options;
    options.encoding = "no-such-encoding";
    EXPECT_EQ(loadError(dir.write("a.csv", "a\n1\n"), options),
              "Unable to parse file: \"no-such-encoding\" is not an encoding this program knows.");
}

TEST(AnyFileLoading, TextWhoseFirstBytesAreNotUtf8ButMostOfItIsStaysUtf8) {
    // The first 64 KiB read as Latin-1, so the file is read without indexing its rows as UTF-8;
    // the sample across the whole file reads as UTF-8, so it stays UTF-8 (the odd bytes become
    // U+FFFD) and its rows are indexed after all.
    std::string text = "id,name\n";
    for (int row = 0; row < 6000; ++row) text += std::to_string(row) + ",caf\xE9 cr\xE8me\n";
    for (int row = 6000; row < 120000; ++row) text += std::to_string(row) + ",Zürich café\n";
    TempDir dir;
    const DatasetPtr loaded = TabularEngine::loadFile(dir.write("mostly.csv", text));
    EXPECT_EQ(loaded->loadFacts.encoding, "UTF-8");
    ASSERT_EQ(loaded->rowCount(), 120000);
    EXPECT_EQ(loaded->cell(5, 1), "caf\xEF\xBF\xBD cr\xEF\xBF\xBDme");
    EXPECT_EQ(loaded->cell(119999, 0), "119999");
    EXPECT_EQ(loaded->cell(119999, 1), "Zürich café");
}
