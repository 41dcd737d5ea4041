// The window on files that are not plain UTF-8 tables: the status bar's encoding, compression
// and irregular-row count (and its filter), the key of a wrapping JSON object, Reopen With…, the
// choice of a zip member, a pipe, and the first rows of a compressed file shown before its end.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include "ContentViewTestSupport.h"
#include "app/table/TableWorkspaceView.h"
#include "app/shell/GridwrenApp.h"
#include "app/shell/SingleInstance.h"
#include "app/window/AppActions.h"
#include "app/window/ContentView.h"
#include "app/window/ReopenWithDialog.h"
#include "app/window/SearchGroup.h"
#include "app/window/StatusBarView.h"
#include "support/AppLaunch.h"
#include "support/StdinFeed.h"
#include "support/TempDir.h"
#include "ui/Localization.h"

namespace {
// Rows 1 and 3 (0-based) have one field too few and one too many.
constexpr const char* kRagged =
    "city,population\n"
    "Zürich,421000\n"
    "Kraków\n"
    "Oslo,709000\n"
    "Bern,134000,extra\n"
    "Lisbon,545000\n";

QUrl fileURL(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }
RowIndices rowsOf(const ContentView& view) { return *view.state().displayedRows.materialized(); }

// `utf8` as UTF-16 LE with its byte order mark.
std::string utf16le(const char* utf8) {
    const QString text = QString::fromUtf8(utf8);
    return std::string("\xFF\xFE", 2) +
           std::string(reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2);
}

void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

class ReadingChoicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(1100, 700);
        view.show();
    }
    void TearDown() override { EXPECT_TRUE(waitForIdle(view)); }

    void load(const std::string& path) {
        view.loadFile(fileURL(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.state().dataset && view.isIdle(); }, 10000));
    }
    // Triggers File ▸ Reopen With… and returns the dialog once it shows.
    ReopenWithDialog* openReopenWith() {
        view.actions().action(AppActions::Command::reopenWith)->trigger();
        ReopenWithDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = view.findChild<ReopenWithDialog*>();
            return dialog && dialog->isVisible();
        });
        return shown ? dialog : nullptr;
    }
    // Presses the dialog's Reopen and waits until the table's first header reads `firstHeader`.
    bool reopenUntilFirstHeader(ReopenWithDialog* dialog, const std::string& firstHeader) {
        QTest::mouseClick(part<QPushButton>(dialog, "reopenButton"), Qt::LeftButton);
        return QTest::qWaitFor([&] { return view.isIdle() && headers().front() == firstHeader; }, 10000);
    }
    // Reopens the shown "a;b,c" table with the delimiter "Semicolon", through the dialog.
    void reopenAsSemicolonSeparated() {
        ReopenWithDialog* dialog = openReopenWith();
        ASSERT_TRUE(dialog);
        part<QComboBox>(dialog, "delimiterBox")->setCurrentIndex(2);  // Semicolon
        ASSERT_TRUE(reopenUntilFirstHeader(dialog, "a"));
        EXPECT_EQ(view.errorAlert(), nullptr);
        EXPECT_EQ(headers(), (std::vector<std::string>{"a", "b,c"}));
    }
    template <typename Widget>
    static Widget* part(QWidget* dialog, const char* name) {
        return dialog->findChild<Widget*>(QString::fromLatin1(name));
    }
    std::vector<std::string> headers() const { return view.state().dataset->headers; }
    std::string cell(std::int64_t row, int column) const { return view.state().dataset->cell(row, column); }

    QLabel* readingLabel() const { return view.findChild<QLabel*>(QStringLiteral("readingLabel")); }
    QToolButton* irregularButton() const { return view.findChild<QToolButton*>(QStringLiteral("irregularRowsButton")); }

    TempDir dir;
    ContentView view;
};

TEST_F(ReadingChoicesTest, StatusBarTellsEncodingCompressionAndIrregularRows) {
    const std::string path = dir.write("ragged.csv", utf16le(kRagged));
    shell("gzip -f " + path);
    load(path + ".gz");
    ASSERT_EQ(view.state().dataset->rowCount(), 5);
    ASSERT_TRUE(readingLabel() && irregularButton());
    EXPECT_TRUE(readingLabel()->isVisible());
    EXPECT_TRUE(readingLabel()->text().startsWith(QStringLiteral("UTF-16"))) << readingLabel()->text().toStdString();
    EXPECT_TRUE(readingLabel()->text().endsWith(QStringLiteral(" · gzip"))) << readingLabel()->text().toStdString();
    EXPECT_TRUE(irregularButton()->isVisible());
    EXPECT_EQ(irregularButton()->text(), QStringLiteral("2 irregular rows"));

    // A plain UTF-8 file without irregular rows shows neither.
    load(dir.write("plain.csv", "city,population\nOslo,709000\n"));
    EXPECT_FALSE(readingLabel()->isVisible());
    EXPECT_FALSE(irregularButton()->isVisible());
}

TEST_F(ReadingChoicesTest, ClickingTheIrregularCountFiltersToThoseRowsAndAgainShowsAll) {
    load(dir.write("ragged.csv", kRagged));
    QTest::mouseClick(irregularButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(rowsOf(view), (RowIndices{1, 3}));
    EXPECT_TRUE(irregularButton()->isChecked());

    // The search narrows within them; the sort orders them.
    view.setSearchQuery(QStringLiteral("bern"));
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(rowsOf(view), (RowIndices{3}));
    view.setSearchQuery(QString());
    view.toggleSort(0);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(rowsOf(view), (RowIndices{3, 1}));  // Bern before Kraków

    QTest::mouseClick(irregularButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(view.state().displayedRows.size(), 5);
    EXPECT_FALSE(irregularButton()->isChecked());

    // A new file starts with every row, even with the filter on.
    QTest::mouseClick(irregularButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));
    load(dir.write("again.csv", kRagged));
    EXPECT_EQ(view.state().displayedRows.size(), 5);
    EXPECT_FALSE(irregularButton()->isChecked());
}
TEST_F(ReadingChoicesTest, ReopenWithReadsTheFileWithTheChosenLayoutAndRemembersItForThatFile) {
    const std::string path = dir.write("layout.txt", "exported 2026-12-01\ncity|pop\nOslo|709000\nBern|134000\n");
    load(path);
    ReopenWithDialog* dialog = openReopenWith();
    ASSERT_TRUE(dialog);
    part<QComboBox>(dialog, "delimiterBox")->setCurrentIndex(4);  // Pipe
    part<QSpinBox>(dialog, "skipBox")->setValue(1);
    QTest::mouseClick(part<QCheckBox>(dialog, "headerCheck"), Qt::LeftButton);
    ASSERT_TRUE(reopenUntilFirstHeader(dialog, "Column 1"));
    EXPECT_EQ(headers(), (std::vector<std::string>{"Column 1", "Column 2"}));
    EXPECT_EQ(view.state().dataset->rowCount(), 3);
    EXPECT_EQ(cell(0, 0), "city");

    // Another file, then this one again: its choices come back, in the load and in the dialog.
    load(dir.write("other.csv", "a,b\n1,2\n"));
    load(path);
    EXPECT_EQ(headers(), (std::vector<std::string>{"Column 1", "Column 2"}));
    dialog = openReopenWith();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(part<QComboBox>(dialog, "delimiterBox")->currentIndex(), 4);
    EXPECT_FALSE(part<QCheckBox>(dialog, "headerCheck")->isChecked());
    EXPECT_EQ(part<QSpinBox>(dialog, "skipBox")->value(), 1);

    // "Other" takes exactly one ASCII character.
    part<QComboBox>(dialog, "delimiterBox")->setCurrentIndex(5);
    auto* other = part<QLineEdit>(dialog, "otherDelimiterField");
    auto* reopen = part<QPushButton>(dialog, "reopenButton");
    EXPECT_FALSE(reopen->isEnabled());
    QTest::sendKeyEvent(QTest::Click, other, Qt::Key_unknown, QStringLiteral("ü"), Qt::NoModifier);
    EXPECT_EQ(other->text(), QStringLiteral("ü"));
    EXPECT_FALSE(reopen->isEnabled());
    other->clear();
    QTest::keyClicks(other, QStringLiteral(";"));
    EXPECT_TRUE(reopen->isEnabled());
    EXPECT_EQ(dialog->options().delimiter, ';');
    dialog->reject();
}

TEST_F(ReadingChoicesTest, ReopenWithTakesATypedEncodingQuotesAndCommentPrefix) {
    load(dir.write("latin1.csv", "; made by hand\ncity,note\nZ\xFCrich,\"x\n"));
    ReopenWithDialog* dialog = openReopenWith();
    ASSERT_TRUE(dialog);
    auto* encoding = part<QComboBox>(dialog, "encodingBox");
    encoding->lineEdit()->selectAll();
    QTest::keyClicks(encoding->lineEdit(), QStringLiteral("ISO-8859-1"));
    part<QComboBox>(dialog, "quotesBox")->setCurrentIndex(2);  // None
    QTest::keyClicks(part<QLineEdit>(dialog, "commentField"), QStringLiteral(";"));
    QTest::mouseClick(part<QPushButton>(dialog, "reopenButton"), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.isIdle() && view.state().dataset->loadFacts.encoding != "UTF-8"; }, 10000));
    EXPECT_EQ(headers(), (std::vector<std::string>{"city", "note"}));
    EXPECT_EQ(cell(0, 0), "Zürich");
    EXPECT_EQ(cell(0, 1), "\"x");  // the quote is a plain byte
    EXPECT_TRUE(readingLabel()->isVisible());

    // An encoding ICU does not know fails with an alert and leaves the file shown.
    dialog = openReopenWith();
    ASSERT_TRUE(dialog);
    encoding = part<QComboBox>(dialog, "encodingBox");
    encoding->lineEdit()->selectAll();
    QTest::keyClicks(encoding->lineEdit(), QStringLiteral("no-such-charset"));
    QTest::mouseClick(part<QPushButton>(dialog, "reopenButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.errorAlert() != nullptr; }, 10000));
    EXPECT_EQ(cell(0, 0), "Zürich");
    view.errorAlert()->reject();
}

TEST_F(ReadingChoicesTest, ReopenWithOffersTheArraysOfAWrappingJsonObject) {
    load(dir.write("wrapped.json", R"({"small": [{"x": 1}], "3166-1": [{"y": 1}, {"y": 2}]})"));
    EXPECT_EQ(headers(), (std::vector<std::string>{"y"}));
    // The status bar names the member whose array holds the records.
    ASSERT_TRUE(readingLabel());
    EXPECT_TRUE(readingLabel()->isVisible());
    EXPECT_EQ(readingLabel()->text(), QStringLiteral("records from “3166-1”"));
    ReopenWithDialog* dialog = openReopenWith();
    ASSERT_TRUE(dialog);
    auto* keys = part<QComboBox>(dialog, "jsonKeyBox");
    ASSERT_TRUE(keys);
    keys->setCurrentText(QStringLiteral("small"));
    ASSERT_TRUE(reopenUntilFirstHeader(dialog, "x"));
    EXPECT_EQ(view.state().dataset->loadFacts.jsonKey, "small");
    EXPECT_EQ(readingLabel()->text(), QStringLiteral("records from “small”"));

    // A plain CSV has no key to choose, and the status bar names none.
    load(dir.write("plain.csv", "a\n1\n"));
    EXPECT_FALSE(readingLabel()->isVisible());
    dialog = openReopenWith();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(part<QComboBox>(dialog, "jsonKeyBox"), nullptr);
    dialog->reject();
}

TEST_F(ReadingChoicesTest, AZipWithSeveralTablesAsksWhichToOpen) {
    dir.write("north.csv", "city\nOslo\n");
    dir.write("south.csv", "city\nLisbon\nMálaga\n");
    const std::string folder = dir.path().string();
    shell("cd '" + folder + "' && zip -q cities.zip north.csv south.csv");
    view.loadFile(fileURL(folder + "/cities.zip"));
    QInputDialog* choice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        choice = view.findChild<QInputDialog*>(QStringLiteral("archiveMemberDialog"));
        return choice && choice->isVisible();
    }));
    EXPECT_EQ(choice->comboBoxItems(), (QStringList{"north.csv", "south.csv"}));
    EXPECT_EQ(view.errorAlert(), nullptr);
    choice->setTextValue(QStringLiteral("south.csv"));
    choice->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.state().dataset && view.isIdle(); }, 10000));
    EXPECT_EQ(view.state().dataset->rowCount(), 2);
    EXPECT_EQ(view.state().dataset->loadFacts.compression, "zip");

    // The choice stands for the archive for the rest of the session.
    load(dir.write("other.csv", "a\n1\n"));
    load(folder + "/cities.zip");
    EXPECT_EQ(cell(1, 0), "Málaga");

    // Through a pipe, which is empty once the question is asked: the choice still opens the table.
    {
        StdinFeed feed(readFile(folder + "/cities.zip"), std::string::npos);
        feed.release();
        view.loadStandardInput();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            choice = view.findChildren<QInputDialog*>(QStringLiteral("archiveMemberDialog")).value(0);
            return choice && choice->isVisible();
        }));
    }
    EXPECT_TRUE(choice->labelText().startsWith(QStringLiteral("standard input"))) << choice->labelText().toStdString();
    choice->setTextValue(QStringLiteral("north.csv"));
    choice->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isIdle() && cell(0, 0) == "Oslo"; }, 10000));
    EXPECT_EQ(view.errorAlert(), nullptr);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("standard input"));
}

TEST_F(ReadingChoicesTest, StandardInputOpensWhatThePipeDeliversTitledStandardInput) {
    bool loaded = false;
    {
        StdinFeed feed("city,population\nOslo,709000\nBern,134000\n", std::string::npos);
        feed.release();
        view.loadStandardInput();
        loaded = QTest::qWaitFor([&] { return view.state().dataset && view.isIdle(); }, 10000);
    }  // the pipe is gone
    ASSERT_TRUE(loaded);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("standard input"));
    EXPECT_EQ(view.state().dataset->rowCount(), 2);
    // Read again from the bytes kept of it.
    EXPECT_TRUE(view.actions().action(AppActions::Command::reopenWith)->isEnabled());
}

TEST_F(ReadingChoicesTest, ReopenWithReadsStandardInputAgainFromTheBytesKeptOfIt) {
    {
        StdinFeed feed("a;b,c\n1;2,3\n4;5,6\n", 0);
        feed.release();
        view.loadStandardInput();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.state().dataset && view.isIdle(); }, 10000));
    }  // the pipe is gone
    EXPECT_EQ(headers(), (std::vector<std::string>{"a;b", "c"}));
    ASSERT_NO_FATAL_FAILURE(reopenAsSemicolonSeparated());
    EXPECT_EQ(cell(1, 1), "5,6");
    EXPECT_EQ(view.windowTitle(), QStringLiteral("standard input"));

    // Again, from the same bytes, with the choice just made shown and one more.
    ReopenWithDialog* dialog = openReopenWith();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(part<QComboBox>(dialog, "delimiterBox")->currentIndex(), 2);
    QTest::mouseClick(part<QCheckBox>(dialog, "headerCheck"), Qt::LeftButton);
    ASSERT_TRUE(reopenUntilFirstHeader(dialog, "Column 1"));
    EXPECT_EQ(view.state().dataset->rowCount(), 3);
    EXPECT_EQ(cell(0, 1), "b,c");
}

TEST_F(ReadingChoicesTest, ReopenWithOfACompressedFileStartsFromItsBytesUnlessTheFileChanged) {
    const std::string path = dir.write("rows.csv", "a;b,c\n1;2,3\n");
    shell("gzip -f " + path);
    load(path + ".gz");
    EXPECT_EQ(headers(), (std::vector<std::string>{"a;b", "c"}));
    // Gone from the disk: the reading can only come from memory.
    std::filesystem::remove(path + ".gz");
    ASSERT_NO_FATAL_FAILURE(reopenAsSemicolonSeparated());
    EXPECT_EQ(view.state().dataset->loadFacts.compression, "gzip");
    EXPECT_EQ(view.windowTitle(), QStringLiteral("rows.csv.gz"));

    // Back on the disk with other rows: those are what a reading shows.
    dir.write("rows.csv", "a;b,c\n1;2,3\n7;8,9\n");
    shell("gzip -f " + path);
    ReopenWithDialog* dialog = openReopenWith();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(part<QCheckBox>(dialog, "headerCheck"), Qt::LeftButton);
    ASSERT_TRUE(reopenUntilFirstHeader(dialog, "Column 1"));
    EXPECT_EQ(view.state().dataset->rowCount(), 3);
    EXPECT_EQ(cell(2, 1), "8,9");
}

TEST_F(ReadingChoicesTest, ACompressedFileShowsItsFirstRowsUntilTheWholeHasArrived) {
    std::string csv = "id,city,note\n";
    for (int row = 0; row < 200000; ++row) csv += std::to_string(row) + ",Zürich,delivered to the loading dock\n";
    const std::string path = dir.write("rows.csv", csv);
    shell("gzip -k -f " + path);
    const std::string gz = readFile(path + ".gz");
    const auto rowsLabel = [&] { return view.findChild<QLabel*>(QStringLiteral("rowCountLabel"))->text(); };
    const auto tableRows = [&] { return view.findChild<TableWorkspaceView*>()->tableView()->model()->rowCount(); };
    const std::string before = dir.write("before.csv", "city,population\nOslo,709000\nBern,134000\n");
    load(before);

    // Through a pipe that holds back its end until the first rows show: they show under the
    // loading overlay, counted as the first ones, and then the whole file replaces them.
    {
        StdinFeed feed(gz, gz.size() - 4096);
        view.loadStandardInput();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.state().firstRows != nullptr; }, 10000));
        EXPECT_TRUE(view.state().isLoading);
        EXPECT_EQ(tableRows(), 1000);
        EXPECT_EQ(rowsLabel(), Localization::countFormat("status.first_rows", 1000, {QLocale().toString(1000)}));
        EXPECT_TRUE(rowsLabel().startsWith(QStringLiteral("first ")));
        EXPECT_EQ(view.windowTitle(), QStringLiteral("standard input"));
        feed.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.state().isLoading && view.isIdle(); }, 10000));
    }
    EXPECT_FALSE(view.state().firstRows);
    EXPECT_EQ(view.state().dataset->rowCount(), 200000);
    EXPECT_EQ(rowsLabel(), StatusBarView::rowCountText(200000, 200000));

    // Cut short after the first rows showed: the error, and the file shown before comes back.
    load(before);
    {
        const std::string cut = gz.substr(0, gz.size() * 3 / 4);
        StdinFeed feed(cut, cut.size() - 4096);
        view.loadStandardInput();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.state().firstRows != nullptr; }, 10000));
        feed.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.errorAlert() != nullptr; }, 10000));
    }
    EXPECT_NE(view.errorAlert()->text().indexOf(QStringLiteral("cut short at byte")), -1);
    view.errorAlert()->reject();
    EXPECT_FALSE(view.state().firstRows);
    EXPECT_EQ(view.state().dataset->rowCount(), 2);
    EXPECT_EQ(tableRows(), 2);
    EXPECT_EQ(rowsLabel(), StatusBarView::rowCountText(2, 2));
}

TEST(StandardInputLaunch, OnlyADashOrAPipeWithoutArgumentsReadsStandardInput) {
    TempDir dir;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const int file = open(dir.write("rows.csv", "a\n").c_str(), O_RDONLY);
    const int null = open("/dev/null", O_RDONLY);
    struct Case {
        QStringList arguments;
        int descriptor;
        bool reads;
    } const cases[] = {
        {{}, pipeEnds[0], true},
        {{}, file, true},
        {{}, null, false},
        {{}, -1, false},
        {{"rows.csv"}, pipeEnds[0], false},
        {{"-"}, null, true},
        {{"a.csv", "-"}, null, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridwrenApp::readsStandardInput(c.arguments, c.descriptor), c.reads)
            << c.arguments.join(' ').toStdString() << " on " << c.descriptor;
    EXPECT_EQ(GridwrenApp::urlsFromArguments({"-", "/tmp/a.csv"}, "/tmp").size(), 1);
    for (int descriptor : {pipeEnds[0], pipeEnds[1], file, null}) close(descriptor);
}

TEST(StandardInputLaunch, ALaunchOnStandardInputKeepsItsOwnWindowBesideARunningOne) {
    TempDir dir;
    const std::filesystem::path runtime = dir.path() / "runtime";
    ASSERT_TRUE(SingleInstance::ensurePrivateFolder(QString::fromStdString(runtime.string())));
    SingleInstance running(AppLaunch::endpointIn(runtime));
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::urlsReceived);
    AppLaunch launch(runtime, {"-", QString::fromStdString(dir.write("rows.csv", "a\n1\n"))});
    // A launch that hands its files over exits within moments; this one keeps its window.
    EXPECT_EQ(launch.waitForExit(3000), std::nullopt);
    EXPECT_EQ(received.size(), 0);
}
}  // namespace
