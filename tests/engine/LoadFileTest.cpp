// Format detection, delimiter sniffing and the load entry over real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/formats/FormatDetection.h"
#include "engine/formats/TabularEngine.h"
#include "engine/core/TabularEngineError.h"
#include "support/LoadError.h"
#include "support/TempDir.h"

// A .tsv, .tab, .ndjson or .jsonl name decides alone, in any letter case, even against the
// content. A .json name gives JSON Lines only if the first byte after white space is `{`. For
// other names the sample decides: `[` is JSON, `{` is JSON Lines, a line where tabs prevail is
// TSV, and the rest is CSV. A byte order mark is skipped first.
TEST(FormatDetection, ExtensionThenFirstBytes) {
    using FormatDetection::detect;
    struct Case {
        std::string path;
        // Without a sample the path alone decides.
        std::optional<std::string> sample;
        TabularFormat format;
    };
    const Case cases[] = {
        {"sales.TSV", std::string("a,b"), TabularFormat::tsv},
        {"sales.tab", std::nullopt, TabularFormat::tsv},
        {"events.ndjson", std::string("[1]"), TabularFormat::jsonl},
        {"events.JSONL", std::nullopt, TabularFormat::jsonl},
        {"report.json", std::nullopt, TabularFormat::json},
        {"report.json", std::string("  \n["), TabularFormat::json},
        {"report.json", std::string("\t{\"a\":1}"), TabularFormat::jsonl},
        {"report.json", std::string("42"), TabularFormat::json},
        {"report.json", std::string("   "), TabularFormat::json},
        {"data.csv", std::string("a\tb\tc,d\n"), TabularFormat::tsv},
        {"data.csv", std::string("\xEF\xBB\xBF[{}]"), TabularFormat::json},
        {"data.txt", std::string("{\"a\":1}"), TabularFormat::jsonl},
        {"noextension", std::nullopt, TabularFormat::csv},
        {"/dir.d/file", std::string("a,b"), TabularFormat::csv},
    };
    for (const Case& c : cases) {
        // The view points into the string held by `cases`, which outlives the call.
        std::optional<std::string_view> sample;
        if (c.sample) sample = *c.sample;
        EXPECT_EQ(detect(c.path, sample), c.format) << c.path << " " << c.sample.value_or("(none)");
    }
}

TEST(FormatDetection, SniffsTheFirstLineOutsideQuotes) {
    using FormatDetection::sniffDelimiter;
    EXPECT_EQ(sniffDelimiter("a;b;c\n"), ';');
    // One semicolon against one comma is a tie, and the comma wins it.
    EXPECT_EQ(sniffDelimiter("a;b,c\n"), ',');
    // The two commas stand inside quotes and do not count, which leaves one semicolon.
    EXPECT_EQ(sniffDelimiter("\"a,b,c\";d\n"), ';');
    // Only the first line counts: its single comma beats the three semicolons of the second line.
    EXPECT_EQ(sniffDelimiter("a,b\nx;y;z;w\n"), ',');
    EXPECT_EQ(sniffDelimiter("a\tb\tc,d"), '\t');
    EXPECT_EQ(sniffDelimiter("a\tb;c;d"), ';');
    EXPECT_EQ(sniffDelimiter(""), ',');
    EXPECT_EQ(sniffDelimiter("\xEF\xBB\xBF"), ',');
    // The literal is split because `a` is a hex digit and would otherwise be read as part of the
    // `\xBF` escape.
    EXPECT_EQ(sniffDelimiter("\xEF\xBB\xBF"
                             "a;b"),
              ';');
    // A quote opens a quoted field only at a field start: here it is an inch mark.
    EXPECT_EQ(sniffDelimiter("5\"3;x;y,z\n1;2;3\n"), ';');
    // The quote after 5 ends a field and does not open one, so the three tabs count against two
    // commas. Were it taken as an opening quote, the tabs would be hidden and the comma would win.
    EXPECT_EQ(sniffDelimiter("a,b,5\"\tc\td\te\n"), '\t');
    // This variant does not offer the tab as an answer: two tabs and no comma still give a comma.
    EXPECT_EQ(FormatDetection::sniffCSVDelimiter("a\tb\tc"), ',');
}

TEST(TabularFormatNames, TextValuesAreExact) {
    EXPECT_EQ(tabularFormatFromText("csv"), TabularFormat::csv);
    // Matching is case-sensitive, and an unknown text gives no value instead of a default format.
    EXPECT_EQ(tabularFormatFromText("CSV"), std::nullopt);
    EXPECT_EQ(displayName(TabularFormat::jsonl), "JSONL");
    EXPECT_EQ(textValue(TabularFormat::json), "json");
}

TEST(LoadFile, PicksFormatAndDelimiter) {
    TempDir dir;
    DatasetPtr semicolons = TabularEngine::loadFile(dir.write("data.txt", "a;b;c\n1;2;3\n"));
    // Semicolon-separated text is still CSV; only the delimiter tells it apart.
    EXPECT_EQ(semicolons->format, TabularFormat::csv);
    EXPECT_EQ(semicolons->delimiter, ';');
    EXPECT_EQ(semicolons->headers, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(semicolons->fileName, "data.txt");
    EXPECT_EQ(semicolons->fileURL, dir.path() / "data.txt");

    // Two tabs against one comma in the first line overrule the .csv name.
    DatasetPtr tabs = TabularEngine::loadFile(dir.write("data.csv", "a\tb\tc,d\n1\t2\t3\n"));
    EXPECT_EQ(tabs->format, TabularFormat::tsv);
    EXPECT_EQ(tabs->delimiter, '\t');
    // Row 0 is the first line after the headers.
    EXPECT_EQ(tabs->cell(0, 2), "3");

    // The header line has one comma and one tab, a tie that sniffing would give to the comma. The
    // .TSV name settles the tab, so `a,b` stays one header.
    DatasetPtr named = TabularEngine::loadFile(dir.write("sales.TSV", "a,b\tc\n1,2\t3\n"));
    EXPECT_EQ(named->format, TabularFormat::tsv);
    EXPECT_EQ(named->headers, (std::vector<std::string>{"a,b", "c"}));
    EXPECT_GE(named->parseDurationMs, 0);
}

TEST(LoadData, CsvKeepsCommaForTabDominatedLines) {
    // With the format passed in, two tabs do not turn the data into TSV, and the tab is not
    // considered as a CSV delimiter.
    DatasetPtr dataset =
        TabularEngine::loadData(ByteBuffer::copyOf("a\tb\tc\n"), std::nullopt, "x", TabularFormat::csv);
    EXPECT_EQ(dataset->delimiter, ',');
    EXPECT_EQ(dataset->fileURL, std::nullopt);
}

TEST(LoadFile, ErrorsCarryTheirUserFacingText) {
    TempDir dir;
    EXPECT_EQ(loadError(dir.write("empty.csv", "")), "The selected file is empty.");
    EXPECT_EQ(loadError(dir.write("empty.json", "")), "The selected file is empty.");
    // A byte order mark with nothing after it counts as empty.
    EXPECT_EQ(loadError(dir.write("bom.csv", "\xEF\xBB\xBF")), "The selected file is empty.");
    // A blank first line leaves no headers, so the file is refused as empty although a line of
    // text follows.
    EXPECT_EQ(loadError(dir.write("blank.csv", "\nx\n")), "The selected file is empty.");
    EXPECT_EQ(loadError((dir.path() / "missing.csv").string()),
              (dir.path() / "missing.csv").string() + ": No such file or directory");
    EXPECT_EQ(loadError(dir.path().string()), "Is a directory");
    // A line of a million fields and one: refused before a list of names is built.
    std::string wide(1'000'002, ',');
    // The line is `a`, then 1,000,000 commas, then the newline, which makes 1,000,001 fields, one
    // over the limit.
    wide[0] = 'a';
    wide.back() = '\n';
    EXPECT_EQ(loadError(dir.write("wide.csv", wide + "1\n")),
              "This file has 1000001 columns; at most 1000000 can be loaded.");
    if (geteuid() != 0) {  // root reads files whatever their mode says
        const std::string locked = dir.write("locked.csv", "a\n1\n");
        chmod(locked.c_str(), 0);
        EXPECT_EQ(loadError(locked), locked + ": Permission denied");
    }
}

TEST(LoadFile, ReadsFilesWhoseSizeIsUnknownInAdvance) {
    // Files in /proc report a size of 0 but have content, so the loader has to read until the end
    // instead of relying on the reported size.
    DatasetPtr dataset = TabularEngine::loadFile("/proc/self/status");
    EXPECT_GT(dataset->rowCount(), 3);
    EXPECT_EQ(dataset->fileName, "status");
    // sysfs gives every attribute a size of 4096, whatever it holds.
    const char* attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
    // The attribute does not exist on every kernel, so this part runs only where it can be read.
    if (access(attribute, R_OK) == 0) {
        DatasetPtr sysfs = TabularEngine::loadFile(attribute);
        // Its single line becomes the header, which leaves no rows.
        EXPECT_EQ(sysfs->rowCount(), 0);
        EXPECT_EQ(sysfs->headers.size(), 1u);
        // The recorded size is that of the bytes actually read, not the 4096 the file system
        // reports.
        EXPECT_LT(sysfs->fileSizeBytes, 4096);
    }
}

TEST(LoadFile, LargeFilesAreIndexedWhileTheyAreRead) {
    // Big enough for the overlapped read; quoted line breaks straddle the read chunks.
    std::string text = "id,note\n";
    // 12u << 20 is 12 MiB. Every 997th row carries a quoted field of more than 3000 bytes with a
    // line break in it.
    for (int i = 0; text.size() < (12u << 20); ++i) {
        text += std::to_string(i) + (i % 997 == 0 ? ",\"multi\nline " + std::string(3000, 'x') + "\"\n" : ",plain\n");
    }
    TempDir dir;
    DatasetPtr loaded = TabularEngine::loadFile(dir.write("big.csv", text));
    // Builds the index from the whole text in memory, as the reference for the one built during
    // reading.
    DatasetPtr built = TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "big.csv", TabularFormat::csv);
    // Must stop the test on a mismatch: `std::equal` below takes its length from the first list
    // alone and would run past the end of a shorter second one.
    ASSERT_EQ(loaded->rowCount(), built->rowCount());
    EXPECT_TRUE(std::equal(loaded->rowOffsets.begin(), loaded->rowOffsets.end(), built->rowOffsets.begin()));
    EXPECT_TRUE(std::equal(loaded->rowLengths.begin(), loaded->rowLengths.end(), built->rowLengths.begin()));
    // The header is not counted as a row, so row 997 is the line written for i = 997, a multiple
    // of 997 and thus a quoted one. Its cell comes without the quotes and keeps the line break.
    EXPECT_EQ(loaded->cell(997, 1).substr(0, 11), "multi\nline ");
    EXPECT_EQ(loaded->data.view(), text);
}

TEST(LoadFile, TsvWithInchMarksAndQuotedPhrasesLoadsOneRowPerLine) {
    DatasetPtr dataset = TabularEngine::loadFile(GRIDWREN_FIXTURES_DIR "/package-summaries.tsv");
    EXPECT_EQ(dataset->format, TabularFormat::tsv);
    EXPECT_EQ(dataset->headers, (std::vector<std::string>{"name", "version", "summary"}));
    // The rows are indexed up to 7 below, so a shorter dataset has to end the test here.
    ASSERT_EQ(dataset->rowCount(), 8);
    EXPECT_EQ(dataset->cell(0, 2), "Holds a 27\" display at eye level");
    EXPECT_EQ(dataset->cell(1, 2), "A \"fast\" parser for \"small\" inputs");
    EXPECT_EQ(dataset->cell(2, 2), "Measures 12\" to 48\", both ways");
    EXPECT_EQ(*dataset->row(7), (std::vector<std::string>{"inch", "4.4.4", "5\""}));
}

TEST(LoadFile, LargeTsvFilesAreIndexedWithTheirOwnDelimiter) {
    // `,"` would open a quoted field in CSV; in this TSV it is text, read while the file arrives.
    std::string text = "id\tnote\n";
    int lines = 0;
    for (; text.size() < (12u << 20); ++lines) {
        // Every third line has an unclosed `,"`. If the index were built with the comma as
        // delimiter, that quote would open a field and swallow the following line breaks, giving
        // fewer rows than `lines`.
        text += std::to_string(lines) + (lines % 3 == 0 ? "\tsizes 12\", 14\",\"big\n" : "\tplain\n");
    }
    TempDir dir;
    DatasetPtr dataset = TabularEngine::loadFile(dir.write("big.tsv", text));
    EXPECT_EQ(dataset->delimiter, '\t');
    ASSERT_EQ(dataset->rowCount(), lines);
    // The last row still carries the last number, so no row before it was merged or split.
    EXPECT_EQ(dataset->cell(lines - 1, 0), std::to_string(lines - 1));
    EXPECT_EQ(dataset->cell(3, 1), "sizes 12\", 14\",\"big");
}

TEST(LoadFile, LargeJsonLinesFilesAreIndexedWhileTheyAreRead) {
    std::string text;
    for (int i = 0; text.size() < (12u << 20); ++i) {
        // Mixes in what the line index must cope with: blanks before the object on every 1000th
        // line, CRLF endings on every third, and a line of spaces alone after every 777th.
        text += (i % 1000 == 0 ? "  \t" : "") + std::string("{\"id\":") + std::to_string(i) + ",\"v\":\"x\"}" +
                (i % 3 == 0 ? "\r\n" : "\n") + (i % 777 == 0 ? "   \n" : "");
    }
    TempDir dir;
    DatasetPtr loaded = TabularEngine::loadFile(dir.write("big.jsonl", text));
    DatasetPtr built =
        TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "big.jsonl", TabularFormat::jsonl);
    EXPECT_EQ(loaded->format, TabularFormat::jsonl);
    ASSERT_EQ(loaded->rowCount(), built->rowCount());
    EXPECT_TRUE(std::equal(loaded->rowOffsets.begin(), loaded->rowOffsets.end(), built->rowOffsets.begin()));
    EXPECT_TRUE(std::equal(loaded->rowLengths.begin(), loaded->rowLengths.end(), built->rowLengths.begin()));
    EXPECT_EQ(loaded->headers, (std::vector<std::string>{"id", "v"}));
    // JSON Lines have no header line and lines of spaces make no row, so row 1000 is the object
    // with id 1000 despite the blank lines after objects 0 and 777. It is also one of the lines
    // that start with blanks.
    EXPECT_EQ(loaded->cell(1000, 0), "1000");
}
