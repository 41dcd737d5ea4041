// The CLI's reading options, standard input through a real pipe, and the fields `info` reports
// about encoding, compression and irregular rows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/CliRunner.h"
#include "support/TempDir.h"

namespace {
// Runs the CLI behind a shell pipeline, with shellSource on the left of the pipe. The source is
// pasted into the command as shell text, so callers have to quote the paths in it themselves.
CliResult runWithInput(const std::string& shellSource, const std::vector<std::string>& arguments) {
    CliEnvironment environment;
    environment.prefix = shellSource + " |";
    environment.keepStandardInput = true;
    return runCli(arguments, environment);
}
}  // namespace

TEST(ReadingOptionsCommands, StandardInputThroughAPipePlainAndCompressed) {
    TempDir dir;
    const std::string path = dir.write("rows.csv", "name,city\nAda,Zürich\nBo,Lyon\n");
    // The -k flag keeps rows.csv next to the new rows.csv.gz; the plain case below still reads it.
    ASSERT_EQ(std::system(("gzip -k " + shellQuoted(path)).c_str()), 0);

    const CliResult plain = runWithInput("cat " + shellQuoted(path), {"info", "-"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("\"fileName\":\"standard input\""), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("\"rowCount\":2"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("\"compression\":null"), std::string::npos) << plain.out;

    // A pipe carries no file name, so the gzip data has to be recognised from its bytes. The
    // header takes no row number: Ada is row 0, and the limit of 1 leaves Bo out.
    const CliResult packed = runWithInput("cat " + shellQuoted(path + ".gz"), {"rows", "-", "--limit", "1"});
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, "{\"row\":0,\"cells\":[\"Ada\",\"Zürich\"]}\n");

    // printf writes nothing here. Input of zero bytes is a failure with status 1, unlike a file
    // whose only line is its header, which counts 0 rows.
    const CliResult empty = runWithInput("printf ''", {"count", "-"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "The selected file is empty.\n");
}

TEST(ReadingOptionsCommands, InfoReportsEncodingCompressionAndIrregularRows) {
    TempDir dir;
    // "Zürich", "Málaga" and more in Windows-1252, one short row and one long one.
    std::string latin = "id,city,n\n1,Z\xFCrich,2\n2,M\xE1laga\n3,x,4,5\n";
    // Eight regular rows, 4 to 11, add more accented bytes. In such literals the character after a
    // \x escape must not be a hex digit, or the escape would swallow it.
    for (int row = 4; row < 12; ++row) latin += std::to_string(row) + ",S\xE3o Paulo \xE9t\xE9,6\n";
    const std::string path = dir.write("latin.csv", latin);
    const CliResult info = runCli({"info", path});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("\"encoding\":\"windows-1252\""), std::string::npos) << info.out;
    // The samples are data row numbers from 0: row 1 has two fields and row 2 has four, against
    // three in the header.
    EXPECT_NE(info.out.find("\"irregularRows\":2,\"irregularRowSamples\":[1,2]"), std::string::npos) << info.out;
    // The output is UTF-8 whatever the file holds, so the single byte FC is printed as the two
    // bytes of ü.
    const CliResult row = runCli({"row", path, "0"});
    EXPECT_EQ(row.out, "[\"1\",\"Zürich\",\"2\"]\n");
    // Read as UTF-8 on request: the bytes that are not UTF-8 become U+FFFD, as before.
    const CliResult asUtf8 = runCli({"row", path, "0", "--encoding", "UTF-8"});
    EXPECT_EQ(asUtf8.out, "[\"1\",\"Z\xEF\xBF\xBDrich\",\"2\"]\n");

    ASSERT_EQ(std::system(("cd " + shellQuoted(dir.path().string()) + " && xz -k latin.csv").c_str()), 0);
    const CliResult packed = runCli({"info", path + ".xz"});
    EXPECT_NE(packed.out.find("\"compression\":\"xz\""), std::string::npos) << packed.out;
}

TEST(ReadingOptionsCommands, ReadingOptionsChangeHowTheFileIsRead) {
    TempDir dir;
    const std::string path = dir.write("odd.txt", "# exported\n# by hand\n1;\"a\n2;b\n");
    // With standard quoting the quote before a would open a field that runs on into the next line.
    // Read as a plain byte it stays in the cell, and --no-header makes the first line after the
    // comments row 0.
    const CliResult rows =
        runCli({"rows", path, "--comment", "#", "--delimiter", ";", "--quotes", "none", "--no-header"});
    ASSERT_EQ(rows.status, 0) << rows.err;
    EXPECT_EQ(rows.out,
              "{\"row\":0,\"cells\":[\"1\",\"\\\"a\"]}\n"
              "{\"row\":1,\"cells\":[\"2\",\"b\"]}\n");
    // Skipping three lines drops both comments and the first record. The line left, 2;b, becomes
    // the header, so no rows remain.
    const CliResult skipped = runCli({"count", path, "--skip", "3", "--delimiter", "tab"});
    EXPECT_EQ(skipped.out, "0\n");

    // The doubled backslashes leave \n for the shell's printf to turn into line breaks. Changing
    // directory first stores the members under their bare names, which the message and --member
    // below rely on.
    ASSERT_EQ(
        std::system(
            ("cd " + shellQuoted(dir.path().string()) +
             " && printf 'a,b\\n1,2\\n' > one.csv && printf 'c\\n3\\n' > two.csv && zip -q both.zip one.csv two.csv")
                .c_str()),
        0);
    const std::string zip = (dir.path() / "both.zip").string();
    const CliResult ambiguous = runCli({"info", zip});
    EXPECT_EQ(ambiguous.status, 1);
    EXPECT_EQ(ambiguous.err, "The archive holds several table files; choose one of: one.csv, two.csv.\n");
    const CliResult chosen = runCli({"row", zip, "0", "--member", "two.csv"});
    EXPECT_EQ(chosen.out, "[\"3\"]\n");

    const std::string wrapped = dir.write("w.json", "{\"a\": [{\"x\": 1}], \"b\": [{\"y\": 2}, {\"y\": 3}]}");
    // Without a key the larger array wins: b holds two objects and a holds one.
    EXPECT_EQ(runCli({"count", wrapped}).out, "2\n");
    EXPECT_EQ(runCli({"count", wrapped, "--json-key", "a"}).out, "1\n");

    // The first entry spells out its type so that the bare braces after it are taken as vectors
    // too. Status 2 stands for bad usage, where the ambiguous archive above gave 1.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"info", path, "--quotes", "sometimes"},
                                                {"info", path, "--delimiter", "ab"},
                                                {"info", path, "--skip", "-1"}}) {
        EXPECT_EQ(runCli(bad).status, 2) << bad[2];
    }
}
