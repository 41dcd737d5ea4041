// The SQL sheet on real widgets and the real SQLite: sample chips, running by button and by
// Ctrl+Return, the row cap, empty results, empty values, errors beside the previous result,
// stopping a query, closing mid-query and saving through the real file dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "QtPrinters.h"
#include "engine/formats/TabularEngine.h"
#include "sheets/sql/SQLQuerySheetView.h"
#include "support/TempDir.h"
#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"

namespace {
// Opens the sheet over small tables parsed in memory and works it as a user would, through
// OpenSheet, which finds the widgets by type, object name or button text. A test types SQL or
// clicks a chip, clicks Run and waits until that button is enabled again; only then does it read
// the grid's model, the status and the error label. Saving goes on from such a result through
// saveThroughDialog. kNeverEnding recurses without a WHERE to end it, so the stop and close tests
// can act while a run is surely under way.
constexpr const char* kNeverEnding =
    "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT COUNT(*) FROM r;";

DatasetPtr load(const std::string& text) {
    return TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "t.csv", TabularFormat::csv);
}

// A dataset without columns, which no loader produces but the sheet must take.
DatasetPtr headerless() {
    // Names and types are both empty, so the column lists agree at a count of zero, and there are
    // no row offsets or lengths either.
    return std::make_shared<const TabularDataset>(ByteBuffer::copyOf(""), std::nullopt, "t", TabularFormat::csv, ',',
                                                  std::vector<std::string>{}, std::vector<ColumnType>{}, RowOffsets{},
                                                  RowLengths{}, 0.0, TabularEngine::rowDecoderFor(TabularFormat::csv));
}

// One open sheet over a dataset, and what the user sees and touches on it.
class OpenSheet {
public:
    // The sheet has no parent, so nothing but its own closing or the destructor below deletes it.
    // The wait matters because key clicks and isVisible() checks need a window that is really on
    // screen.
    explicit OpenSheet(DatasetPtr dataset) : sheet_(new SQLQuerySheetView(SheetContext{std::move(dataset)}, nullptr)) {
        sheet_->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet_));
    }
    // A sheet that has closed and deleted itself has already set the QPointer to null, and
    // deleting null does nothing. Without that tracking, the tests that close the sheet would end
    // in a double delete.
    ~OpenSheet() { delete sheet_.data(); }

    SQLQuerySheetView* sheet() const { return sheet_; }
    // Hands out a tracking copy, which a test can keep after closing the sheet to see the moment
    // it is deleted; the raw pointer from sheet() would dangle.
    QPointer<SQLQuerySheetView> pointer() const { return sheet_; }

    // Compares the whole text and returns the first match, hidden buttons included. ADD_FAILURE
    // does not end the test, so a miss is recorded and the caller gets null.
    QPushButton* button(const QString& text) const {
        for (auto* button : sheet_->findChildren<QPushButton*>()) {
            if (button->text() == text) return button;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    QPushButton* runButton() const { return button(Localization::text("sql.run")); }
    QPushButton* stopButton() const { return button(Localization::text("sql.stop")); }
    QPushButton* exportButton() const { return button(Localization::text("sql.export_result")); }
    QPlainTextEdit* editor() const { return sheet_->findChild<QPlainTextEdit*>(); }
    QLabel* status() const { return sheet_->findChild<QLabel*>(QStringLiteral("sqlStatus")); }
    QLabel* error() const { return sheet_->findChild<QLabel*>(QStringLiteral("sqlError")); }
    QTableView* grid() const { return sheet_->findChild<QTableView*>(QStringLiteral("sqlResultGrid")); }
    // Asked of the grid on each call, so a test reads whatever model is set now and not one kept
    // from before a run.
    QAbstractItemModel* model() const { return grid()->model(); }
    QStringList chipTexts() const {
        QStringList texts;
        for (auto* button : sheet_->findChildren<QPushButton*>()) {
            // Chips are known only by exclusion: whatever push button is not Run, Stop, the save
            // button or Close counts as one. A further push button on the sheet would therefore
            // turn up in this list and break the comparison in the chip test.
            if (button != runButton() && button != stopButton() && button != exportButton() &&
                button->text() != Localization::text("Close")) {
                texts << button->text();
            }
        }
        return texts;
    }
    QString cell(int row, int column, int role = Qt::DisplayRole) const {
        return model()->data(model()->index(row, column), role).toString();
    }

    void type(const QString& sql) const {
        editor()->setFocus();
        // With everything selected, the first key replaces the old query; otherwise the text would
        // be typed into the preview query the sheet opens with.
        editor()->selectAll();
        QTest::keyClicks(editor(), sql);
    }
    // Types `sql`, clicks Run and waits until the query has ended.
    void run(const QString& sql) const {
        type(sql);
        // The click must disable Run before it returns, or the wait below would end at once and
        // the test would read the previous result.
        QTest::mouseClick(runButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntilIdle());
    }
    bool waitUntilIdle() const {
        // qWaitFor keeps the event loop turning, which lets a finished query report back to the
        // widgets. The limit is 20 seconds; on a timeout the result is false and the caller
        // decides whether to go on.
        return QTest::qWaitFor([&] { return runButton()->isEnabled(); }, 20000);
    }

private:
    QPointer<SQLQuerySheetView> sheet_;
};

// Clicks the save button, types `path` into the real save dialog's file-name field and presses Return.
void saveThroughDialog(const OpenSheet& open, const std::filesystem::path& path) {
    QTest::mouseClick(open.exportButton(), Qt::LeftButton);
    // Looked up straight after the click, so the dialog has to be a child of the sheet and be
    // opened without blocking. A dialog run with exec() would hold the click above until it
    // closed.
    auto* dialog = open.sheet()->findChild<QFileDialog*>();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // This is the object name Qt gives the field in its own widget dialog; a native system dialog
    // has no such child to find.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "sql_result.csv");
    name->selectAll();
    // The full path replaces the suggested name, so the folder the dialog starts in does not
    // matter.
    QTest::keyClicks(name, QString::fromStdString(path.string()));
    QTest::keyClick(name, Qt::Key_Return);
    // The callers look at the file and the error label right after this, with no wait of their
    // own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
}

TEST(SQLQuerySheet, OpensWithThePreviewQueryAndNoResult) {
    OpenSheet open(load("city,n\nOslo,1\n"));
    EXPECT_EQ(open.editor()->toPlainText(), "SELECT * FROM data LIMIT 100;");
    // isVisible() is also false when a parent is hidden, but the constructor has waited for the
    // window, so here it speaks for the label itself.
    EXPECT_FALSE(open.status()->isVisible());
    EXPECT_FALSE(open.error()->isVisible());
    EXPECT_FALSE(open.grid()->isVisible());
    EXPECT_FALSE(open.exportButton()->isVisible());
    EXPECT_FALSE(open.stopButton()->isVisible());
    EXPECT_TRUE(open.runButton()->isDefault());
    EXPECT_GE(open.sheet()->minimumWidth(), 760);
    EXPECT_GE(open.sheet()->minimumHeight(), 520);
}

TEST(SQLQuerySheet, ChipsFillTheEditorWithoutRunning) {
    struct Case {
        DatasetPtr dataset;
        QStringList chips;
        QString groupQuery;  // empty: no grouping chip
    };
    // One arg() call fills both places, since it replaces each occurrence of %1. For "city" that
    // gives SELECT "city", … GROUP BY "city".
    const QString grouping =
        "SELECT %1, COUNT(*) AS row_count\nFROM data\nGROUP BY %1\nORDER BY row_count DESC\nLIMIT 25;";
    // The quoted header is unescaped and escaped again: the CSV field with doubled quotes is read
    // as say "hi", which the chip shows, and the SQL identifier doubles the quotes once more.
    const Case cases[] = {
        {load("city,n\nOslo,1\nOslo,2\nBern,3\n"),
         {"Preview 100", "Group By city", "Row Count"},
         grouping.arg("\"city\"")},
        {load("\"say \"\"hi\"\"\",n\nx,1\n"),
         {"Preview 100", "Group By say \"hi\"", "Row Count"},
         grouping.arg("\"say \"\"hi\"\"\"")},
        // The file's header keeps its blanks on the chip; the query names the table's column.
        {load(" city ,n\nOslo,1\n"), {"Preview 100", "Group By  city ", "Row Count"}, grouping.arg("\"city\"")},
        {headerless(), {"Preview 100", "Row Count"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chips.join(", ").toStdString());
        OpenSheet open(c.dataset);
        EXPECT_EQ(open.chipTexts(), c.chips);
        // Without columns there is no grouping chip, and chips[1] would be Row Count.
        if (!c.groupQuery.isEmpty()) {
            QTest::mouseClick(open.button(c.chips[1]), Qt::LeftButton);
            EXPECT_EQ(open.editor()->toPlainText(), c.groupQuery);
        }
        QTest::mouseClick(open.button("Row Count"), Qt::LeftButton);
        EXPECT_EQ(open.editor()->toPlainText(), "SELECT COUNT(*) AS total_rows FROM data;");
        // Clicked last on purpose: the sheet opens with this same query, so only after another
        // chip has changed the text does the check prove anything.
        QTest::mouseClick(open.button("Preview 100"), Qt::LeftButton);
        EXPECT_EQ(open.editor()->toPlainText(), "SELECT * FROM data LIMIT 100;");
        EXPECT_FALSE(open.status()->isVisible()) << "a chip does not run its query";
    }
}

TEST(SQLQuerySheet, GroupingChipGroupsByTheFirstColumn) {
    OpenSheet open(load("\"say \"\"hi\"\"\",n\nx,1\ny,2\nx,3\n"));
    QTest::mouseClick(open.button("Group By say \"hi\""), Qt::LeftButton);
    QTest::mouseClick(open.runButton(), Qt::LeftButton);
    ASSERT_TRUE(open.waitUntilIdle());
    ASSERT_EQ(open.model()->rowCount(), 2);
    EXPECT_EQ(open.model()->headerData(0, Qt::Horizontal).toString(), "say \"hi\"");
    // The values x, y, x make two groups, and the descending count puts x with 2 before y with 1.
    EXPECT_EQ(open.cell(0, 0), "x");
    EXPECT_EQ(open.cell(0, 1), "2");
}

TEST(SQLQuerySheet, CtrlReturnRunsAndEscapeCloses) {
    OpenSheet open(load("city,n\nOslo,1\nBern,2\n"));
    open.type("SELECT city FROM data ORDER BY city");
    QTest::keyClick(open.editor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(open.waitUntilIdle());
    EXPECT_EQ(open.editor()->toPlainText(), "SELECT city FROM data ORDER BY city") << "no line break typed";
    ASSERT_TRUE(open.status()->isVisible());
    // The pattern is anchored at both ends, so it also rules out the "(capped)" ending. The time
    // itself varies, and only its form with one decimal is checked.
    EXPECT_TRUE(open.status()->text().contains(QRegularExpression("^2 rows in \\d+\\.\\d ms$")))
        << open.status()->text().toStdString();
    EXPECT_EQ(open.cell(0, 0), "Bern");
    EXPECT_TRUE(open.grid()->isVisible());
    EXPECT_TRUE(open.exportButton()->isVisible());

    // A copy is needed because the sheet hides during the key press but is deleted later, from the
    // event loop.
    QPointer<SQLQuerySheetView> sheet = open.pointer();
    QTest::keyClick(open.editor(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 5000)) << "the sheet deletes itself when closed";
}

TEST(SQLQuerySheet, ResultsAreCappedAtTenThousandRowsAndZeroRowsShowNoSaveButton) {
    OpenSheet open(load("n\n1\n"));
    // The recursion yields 1 to 12000, which is 2000 rows over the cap. Counting starts at 1, so
    // the last row kept, index 9999, holds 10000.
    open.run("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 12000) SELECT n FROM r");
    EXPECT_EQ(open.model()->rowCount(), 10000);
    EXPECT_EQ(open.cell(9999, 0), "10000");
    const QString capped = NumberFormatting::formatCount(10000) + " rows in ";
    EXPECT_TRUE(open.status()->text().startsWith(capped)) << open.status()->text().toStdString();
    EXPECT_TRUE(open.status()->text().endsWith(" ms (capped)")) << open.status()->text().toStdString();
    EXPECT_TRUE(open.exportButton()->isVisible());

    // The only data row has n = 1, so nothing matches. The column must still arrive, and the save
    // button left visible by the run before has to go.
    open.run("SELECT * FROM data WHERE n > 5");
    EXPECT_TRUE(open.status()->text().contains(QRegularExpression("^0 rows in \\d+\\.\\d ms$")))
        << open.status()->text().toStdString();
    EXPECT_EQ(open.model()->rowCount(), 0);
    EXPECT_EQ(open.model()->columnCount(), 1);
    EXPECT_FALSE(open.exportButton()->isVisible());
}

TEST(SQLQuerySheet, GridShowsEmptyAndNullAlikeAndShadesOddRows) {
    OpenSheet open(load("a,b\nx,\ny,z\n"));
    // Covers both kinds of emptiness, the blank b in the first CSV row and a real SQL NULL, as
    // well as a value with a line feed inside.
    open.run("SELECT a, b, NULL AS none, 'line' || char(10) || 'break' AS text FROM data");
    ASSERT_EQ(open.model()->rowCount(), 2);
    EXPECT_EQ(open.model()->headerData(2, Qt::Horizontal).toString(), "none");
    EXPECT_EQ(open.cell(0, 1), "∅");
    EXPECT_EQ(open.cell(0, 2), "∅");
    EXPECT_EQ(open.cell(1, 1), "z");
    EXPECT_EQ(open.cell(0, 3), "line break") << "one line per cell";
    const auto colour = [&](int row, int column, int role) {
        return open.model()->data(open.model()->index(row, column), role).value<QColor>();
    };
    EXPECT_EQ(colour(0, 1, Qt::ForegroundRole), Palette::tertiaryText());
    EXPECT_EQ(colour(0, 2, Qt::ForegroundRole), Palette::tertiaryText());
    EXPECT_EQ(colour(1, 1, Qt::ForegroundRole), Palette::primaryText());
    // Rows count from 0, so the first has no background at all and the second is the shaded one.
    EXPECT_FALSE(open.model()->data(open.model()->index(0, 0), Qt::BackgroundRole).isValid());
    // The shade's opacity is 6 % of that of the secondary text colour: were that fully opaque,
    // anything from 0.05 to 0.07 would pass.
    EXPECT_NEAR(colour(1, 0, Qt::BackgroundRole).alphaF(), Palette::secondaryText().alphaF() * 0.06, 0.01);
    for (int column = 0; column < 4; ++column) EXPECT_EQ(open.grid()->columnWidth(column), 150);
    EXPECT_TRUE(open.grid()->horizontalHeader()->isVisible());
}

TEST(SQLQuerySheet, AnErrorIsShownBesideThePreviousResult) {
    OpenSheet open(load("city,n\nOslo,1\nBern,2\n"));
    open.run("SELECT city FROM data");
    // This text includes the measured time, so finding it unchanged later shows that a failed run
    // left the status alone.
    const QString status = open.status()->text();

    // An unknown column, a statement that writes, and blanks only. The refusal of DELETE comes
    // without the "SQL Error:" prefix of the other two.
    const struct {
        QString sql;
        QString message;
    } failures[] = {
        {"SELECT nope FROM data", "SQL Error: no such column: nope"},
        {"DELETE FROM data", "Only read-only SELECT / WITH / EXPLAIN queries are permitted."},
        {"   ", "SQL Error: Query cannot be empty."},
    };
    for (const auto& failure : failures) {
        open.run(failure.sql);
        EXPECT_TRUE(open.error()->isVisible());
        EXPECT_EQ(open.error()->text(), failure.message);
        EXPECT_EQ(open.error()->palette().color(QPalette::WindowText), Palette::red());
        EXPECT_EQ(open.status()->text(), status);
        EXPECT_TRUE(open.grid()->isVisible());
        EXPECT_EQ(open.model()->rowCount(), 2);
        EXPECT_EQ(open.cell(1, 0), "Bern");
    }
    // A run that succeeds clears the error and replaces the kept result: the second row now holds
    // Bern's n.
    open.run("SELECT n FROM data");
    EXPECT_FALSE(open.error()->isVisible());
    EXPECT_EQ(open.cell(1, 0), "2");
}

TEST(SQLQuerySheet, StopInterruptsANeverEndingQueryAndTheSheetStaysUsable) {
    OpenSheet open(load("city,n\nOslo,1\nBern,2\n"));
    // Typed and clicked by hand because run() waits for the end, which this query never reaches by
    // itself.
    open.type(kNeverEnding);
    QTest::mouseClick(open.runButton(), Qt::LeftButton);
    EXPECT_FALSE(open.runButton()->isEnabled());
    ASSERT_TRUE(open.stopButton()->isVisible());
    QTest::qWait(100);  // well inside the query

    QTest::mouseClick(open.stopButton(), Qt::LeftButton);
    EXPECT_TRUE(open.runButton()->isEnabled()) << "usable again at once";
    EXPECT_FALSE(open.stopButton()->isVisible());
    EXPECT_FALSE(open.error()->isVisible()) << "a stop is no error";
    auto* status = open.sheet()->findChild<QLabel*>(QStringLiteral("sqlStatus"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), "Query stopped.");

    // Started straight after the stop, so the old run may still be winding down while this one
    // works.
    open.run("SELECT COUNT(*) AS total FROM data");
    EXPECT_FALSE(open.error()->isVisible());
    EXPECT_EQ(open.cell(0, 0), "2");
    QTest::qWait(100);  // the stopped run has wound down and must not have reported over this one
    EXPECT_EQ(open.cell(0, 0), "2");
    EXPECT_FALSE(open.error()->isVisible());
}

TEST(SQLQuerySheet, ClosingMidQueryStopsItAndReleasesTheDataset) {
    DatasetPtr dataset = load("city,n\nOslo,1\n");
    // Watches the dataset without keeping it alive.
    std::weak_ptr<const TabularDataset> watched = dataset;
    QPointer<SQLQuerySheetView> sheet;
    {
        // Moving gives away the test's own reference; if it stayed here, the dataset could not
        // expire and the last check would always fail.
        OpenSheet open(std::move(dataset));
        sheet = open.pointer();
        open.type(kNeverEnding);
        QTest::mouseClick(open.runButton(), Qt::LeftButton);
        QTest::qWait(100);
        QTest::mouseClick(open.button(Localization::text("Close")), Qt::LeftButton);
        EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());  // gone at once, or closed and going
        // The wait has to stay inside this block. After it, OpenSheet's destructor would have
        // deleted the sheet, and the test could not tell whether closing did.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 10000));
    }
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(watched.expired()) << "no run holds the dataset after the sheet is gone";
}

TEST(SQLQuerySheet, SavesTheResultAsProtectedCsvThroughTheSaveDialog) {
    TempDir dir;
    OpenSheet open(load("formula,label\n=1+1,\"a,b\"\n-3,@x\n"));
    open.run("SELECT formula, label FROM data");
    const auto path = dir.path() / "result.csv";
    saveThroughDialog(open, path);
    // The apostrophe keeps a spreadsheet from reading =1+1 and @x as formulas, while -3 stays a
    // plain number despite its leading sign. The label a,b is quoted again because of its comma.
    EXPECT_EQ(readFile(path), "formula,label\n'=1+1,\"a,b\"\n-3,'@x\n");
    EXPECT_FALSE(open.error()->isVisible());
    // The dataset was parsed from memory, so result.csv is the one file that may be in the folder.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST(SQLQuerySheet, AFailedSaveShowsTheSystemTextAndKeepsTheResult) {
    TempDir dir;
    OpenSheet open(load("formula\n=1+1\n"));
    open.run("SELECT formula FROM data");
    // A folder that exists but takes no new files, even for root.
    saveThroughDialog(open, "/proc/sql_result.csv");
    EXPECT_TRUE(open.error()->isVisible());
    // The wording comes from the system and can differ, so the test asks only that there is some.
    EXPECT_FALSE(open.error()->text().isEmpty());
    EXPECT_FALSE(std::filesystem::exists("/proc/sql_result.csv"));
    EXPECT_EQ(open.model()->rowCount(), 1);
}
}  // namespace
