// What the clipboard and the sheets take from the window's view: row copies and exports write
// the shown columns in their shown order ("Include hidden columns" adds the hidden ones in their
// places), and the diff sheet's current file is the rows the search and the chips leave, with the
// filters named.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "ContentViewTestSupport.h"
#include "app/table/FilterBar.h"
#include "app/table/RowTableModel.h"
#include "app/table/TableWorkspaceView.h"
#include "sheets/diff/CSVDiffView.h"
#include "sheets/export/ExportSplitSheetView.h"
#include "HeaderMenu.h"
#include "support/TempDir.h"
#include "ui/Localization.h"

namespace {
// The cities with population hidden from the header menu and code dragged before city: the
// shown columns are code, city.
class ShownViewTest : public ::testing::Test {
protected:
    // Sections are numbered one above the data columns: 1 is city, 2 population, 3 code. These
    // logical numbers stay with their columns when the header is rearranged, so the later steps
    // can go on using them.
    void SetUp() override {
        view.resize(1100, 700);
        view.show();
        view.loadFile(QUrl::fromLocalFile(QString::fromStdString(dir.write("cities.csv", kCities))));
        ASSERT_TRUE(waitForIdle(view));
        table = view.findChild<TableWorkspaceView*>();
        QHeaderView* header = table->tableView()->horizontalHeader();
        ASSERT_TRUE(chooseFromHeaderMenu(header, 2, "hideColumnAction"));
        ASSERT_TRUE(header->isSectionHidden(2));
        // moveSection takes visual positions, hence the conversion of logical section 3. Moving
        // code from 3 to 1 pushes city to 2 and the hidden population to 3, because hidden
        // sections keep a place in the order.
        header->moveSection(header->visualIndex(3), 1);  // as dropping a dragged header does
    }
    void TearDown() override { EXPECT_TRUE(waitForIdle(view)); }

    // The cell menu's item `action` on table row `row`.
    void chooseFromCellMenu(int row, const char* action) {
        QTableView* tableView = table->tableView();
        QMenu menu;
        // The point lies 5 pixels inside the city cell of the row. The menu is filled and its item
        // triggered without being shown, so no popup loop blocks the test.
        table->populateContextMenu(
            &menu, QPoint(tableView->columnViewportPosition(1) + 5, tableView->rowViewportPosition(row) + 5));
        QAction* item = menu.findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_TRUE(item) << action;
        item->trigger();
    }

    // Declared before the view so that it is destroyed after it: the folder outlasts the window
    // that loaded a file from it.
    TempDir dir;
    ContentView view;
    // Found among the view's children in SetUp and owned by the view; null until then.
    TableWorkspaceView* table = nullptr;
};
}  // namespace

TEST_F(ShownViewTest, RowCopiesWriteTheShownColumnsInTheirOrder) {
    QTableView* tableView = table->tableView();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    tableView->setFocus();
    tableView->setCurrentIndex(table->model()->index(1, 1));
    // Emptied first, so that text left by an earlier copy cannot satisfy the check.
    QApplication::clipboard()->clear();
    QTest::keyClick(tableView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("002,Oslo"));

    chooseFromCellMenu(0, "copyRowMarkdownAction");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("| code | city |\n| --- | --- |\n| 001 | Berlin |"));
    // JSON object keys come out in alphabetical order, so city precedes code here whatever the
    // header shows. The hidden population is still left out, and the code stays a string with its
    // leading zeros.
    chooseFromCellMenu(0, "copyRowJsonAction");
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("{\n  \"city\" : \"Berlin\",\n  \"code\" : \"001\"\n}"));
    chooseFromCellMenu(3, "copyRowCsvAction");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("004,Lisbon"));
}

TEST_F(ShownViewTest, ExportWritesTheShownColumnsAndTheCheckboxAddsTheHiddenOnes) {
    view.presentSheet(ContentView::Sheet::exportRows);
    auto* sheet = qobject_cast<ExportSplitSheetView*>(view.sheetDialog(ContentView::Sheet::exportRows));
    ASSERT_TRUE(sheet);
    const std::filesystem::path out = dir.path() / "out.csv";
    // Stands in for the file dialog. Both exports write to this same path, so each result is read
    // before the next export runs.
    sheet->setDestinationChooser([&](const QString&) { return QString::fromStdString(out.string()); });
    auto* includeHidden = sheet->findChild<QCheckBox*>(QStringLiteral("includeHiddenColumns"));
    ASSERT_TRUE(includeHidden);
    EXPECT_TRUE(includeHidden->isVisible());
    EXPECT_EQ(includeHidden->text(), QStringLiteral("Include hidden columns"));
    EXPECT_FALSE(includeHidden->isChecked());
    QPushButton* run = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->text() == Localization::text("export.run")) run = button;
    ASSERT_TRUE(run);

    const auto exportNow = [&] {
        // The spy is connected before the click so that the end of the export cannot be missed;
        // the result is false if no signal comes within 20 seconds.
        QSignalSpy finished(sheet, &ExportSplitSheetView::exportFinished);
        QTest::mouseClick(run, Qt::LeftButton);
        return finished.wait(20000);
    };
    ASSERT_TRUE(exportNow());
    EXPECT_EQ(readFile(out), "code,city\n001,Berlin\n002,Oslo\n003,Bern\n004,Lisbon\n");
    // A checkbox reacts only to clicks on its box or label, and the centre of a wide one can lie
    // outside both.
    QTest::mouseClick(includeHidden, Qt::LeftButton, {}, QPoint(6, includeHidden->height() / 2));  // on its box
    ASSERT_TRUE(includeHidden->isChecked());
    ASSERT_TRUE(exportNow());
    // Population comes last although the file has it between city and code: its hidden section was
    // pushed to the end when code was moved.
    EXPECT_EQ(readFile(out),
              "code,city,population\n001,Berlin,3645000\n002,Oslo,709000\n003,Bern,134000\n004,Lisbon,545000\n");
}

TEST_F(ShownViewTest, DiffComparesTheRowsTheSearchAndTheChipsLeaveAndNamesThem) {
    view.setSearchQuery(QStringLiteral("n"));                                             // Berlin, Bern, Lisbon
    // The filter counts data columns, so 1 is population, which is section 2 in the header. It
    // applies even though that column is hidden: 3645000 and 545000 pass, 134000 does not.
    view.setColumnFilters({ColumnFilter{1, FilterOperator::greater, "200000", {}, {}}});  // not Bern
    ASSERT_TRUE(waitForIdle(view));
    // These are row numbers in the dataset, not positions in the filtered list: 0 is Berlin, 3 is
    // Lisbon.
    ASSERT_EQ(*view.state().displayedRows.materialized(), (RowIndices{0, 3}));

    view.presentSheet(ContentView::Sheet::diff);
    auto* sheet = qobject_cast<CSVDiffView*>(view.sheetDialog(ContentView::Sheet::diff));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->leftDataset() == view.state().dataset; }));
    EXPECT_TRUE(sheet->comparesShownRows());
    auto* note = sheet->findChild<QLabel*>(QStringLiteral("baselineRowsText"));
    ASSERT_TRUE(note && note->isVisible());
    // The note gives 2 shown rows of 4, then the search and the chip joined by a semicolon. The
    // chip text is built by the filter bar's own function, so both places must word it alike.
    EXPECT_EQ(note->text(),
              Localization::format(
                  "diff.shown_rows",
                  {QStringLiteral("2"), QStringLiteral("4"),
                   Localization::format("filters.applied_search", {QStringLiteral("n")}) + QStringLiteral("; ") +
                       filterChipText(view.state().query.columnFilters[0], view.state().dataset.get())}));

    const std::string comparison = dir.write("later.csv", kCities);
    // Answers at once with the comparison file, which holds all four cities, whichever side asks.
    sheet->setFileChooser([&](CSVDiffView::Side, std::function<void(const QString&)> chosen) {
        chosen(QString::fromStdString(comparison));
    });
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->text() == Localization::text("diff.choose_right")) QTest::mouseClick(button, Qt::LeftButton);
    // The diff needs both files, so it is started only once the right one is loaded and the sheet
    // has finished its work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->rightDataset() && !sheet->isBusy(); }));
    sheet->runDiff();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->diffResult() && !sheet->isBusy(); }));
    // Berlin and Lisbon are the baseline; Oslo and Bern only in the comparison.
    EXPECT_EQ(sheet->diffResult()->unchangedCount, 2);
    // These counts show that the filtered rows were used: the whole file as baseline would give 4
    // unchanged and 0 added.
    EXPECT_EQ(sheet->diffResult()->addedCount, 2);
    EXPECT_EQ(sheet->diffResult()->removedCount, 0);
    sheet->close();
}
