// The record panel and Go to Row on real widgets: opened from the keyboard and the context menu,
// walking rows in the shown order, pretty-printed JSON, copying, and row numbers in either order.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/table/GoToRowDialog.h"
#include "app/table/RecordView.h"
#include "app/table/RowTableModel.h"
#include "app/table/TableWorkspaceView.h"
#include "engine/formats/TabularEngine.h"
#include "ui/Localization.h"

namespace {
DatasetPtr load(const std::string& csv) {
    return TabularEngine::loadData(ByteBuffer::copyOf(csv), std::nullopt, "t.csv", TabularFormat::csv);
}

struct Shown {
    explicit Shown(DatasetPtr data, RowSelection rows) : dataset(std::move(data)) {
        view.resize(1100, 400);
        view.setState(dataset, std::move(rows), 1, std::nullopt, std::nullopt, true);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        view.tableView()->setFocus();
    }
    QTableView* table() const { return view.tableView(); }
    void makeCurrent(int row) {
        table()->selectionModel()->setCurrentIndex(view.model()->index(row, 1),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The dataset row of the table's current row.
    std::int64_t currentDatasetRow() const { return *view.model()->datasetRow(table()->currentIndex().row()); }
    QString shownValue(int column) const { return view.recordView()->valueLabel(column)->text(); }

    DatasetPtr dataset;
    TableWorkspaceView view;
};

const char* recordCSV =
    "id,note,payload\n"
    "1,plain,\"{\"\"a\"\":1,\"\"b\"\":[true,null]}\"\n"
    "2,\"two\nlines\",[1\n"
    "3,third,\n";
}  // namespace

TEST(RecordView, SpaceEnterAndTheMenuOpenTheCurrentRowInShownOrder) {
    // Shown in reverse, so table positions and file rows differ.
    Shown shown(load(recordCSV), RowSelection(RowIndices{2, 1, 0}));
    RecordView* record = shown.view.recordView();
    EXPECT_FALSE(record->isVisible());

    shown.makeCurrent(1);
    QTest::keyClick(shown.table(), Qt::Key_Space);
    ASSERT_TRUE(record->isVisible());
    EXPECT_EQ(record->position(), 1);
    EXPECT_EQ(shown.shownValue(1), "two\nlines");  // multi-line text whole, wrapped
    EXPECT_TRUE(record->valueLabel(1)->wordWrap());
    EXPECT_EQ(shown.shownValue(2), "[1");  // not JSON after all: as stored

    record->hide();
    shown.makeCurrent(2);
    QTest::keyClick(shown.table(), Qt::Key_Return);
    ASSERT_TRUE(record->isVisible());
    EXPECT_EQ(record->position(), 2);
    EXPECT_EQ(shown.shownValue(2), "{\n    \"a\": 1,\n    \"b\": [\n        true,\n        null\n    ]\n}");

    record->hide();
    QMenu menu;
    const QRect cell = shown.table()->visualRect(shown.view.model()->index(0, 2));
    shown.view.populateContextMenu(&menu, cell.center());
    QAction* show = menu.findChild<QAction*>("showRecordAction");
    ASSERT_NE(show, nullptr);
    show->trigger();
    EXPECT_EQ(record->position(), 0);
    EXPECT_EQ(shown.shownValue(0), "3");
    EXPECT_EQ(shown.shownValue(2), "");
}

TEST(RecordView, PreviousAndNextWalkTheShownRowsAndTheTableFollows) {
    Shown shown(load(recordCSV), RowSelection(RowIndices{2, 0, 1}));
    RecordView* record = shown.view.recordView();
    shown.makeCurrent(0);
    QTest::keyClick(shown.table(), Qt::Key_Space);
    EXPECT_FALSE(record->previousButton()->isEnabled());

    QTest::mouseClick(record->nextButton(), Qt::LeftButton);
    EXPECT_EQ(record->position(), 1);
    EXPECT_EQ(shown.shownValue(0), "1");
    EXPECT_EQ(shown.currentDatasetRow(), 0);
    QTest::mouseClick(record->nextButton(), Qt::LeftButton);
    EXPECT_EQ(shown.shownValue(0), "2");
    EXPECT_EQ(shown.currentDatasetRow(), 1);
    EXPECT_FALSE(record->nextButton()->isEnabled());
    QTest::mouseClick(record->nextButton(), Qt::LeftButton);  // past the end: stays
    EXPECT_EQ(record->position(), 2);
    QTest::mouseClick(record->previousButton(), Qt::LeftButton);
    EXPECT_EQ(shown.shownValue(0), "1");

    // A copy button takes the cell as stored, not its indented form.
    QGuiApplication::clipboard()->setText("unchanged");
    QTest::mouseClick(record->findChild<QToolButton*>("recordCopy_2"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "{\"a\":1,\"b\":[true,null]}");

    // A new list of rows closes the panel: its rows are others now.
    shown.view.setState(shown.dataset, RowSelection(RowIndices{1}), 2, std::nullopt, std::nullopt, true);
    EXPECT_FALSE(record->isVisible());
}

namespace {
// A table of `count` rows numbered 0 … count − 1 in column n, shown through `rows`.
DatasetPtr numbered(int count) {
    std::string csv = "n,s\n";
    for (int i = 0; i < count; ++i) csv += std::to_string(i) + ",v" + std::to_string(i) + "\n";
    return load(csv);
}

// Opens Go to Row with Ctrl+G, enters `number` in the chosen order and presses Go.
GoToRowDialog* goTo(Shown& shown, const QString& number, bool fileOrder) {
    // The window is active again once a dialog has closed, as on a desktop.
    shown.view.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&shown.view));
    shown.table()->setFocus();
    QTest::keyClick(shown.table(), Qt::Key_G, Qt::ControlModifier);
    GoToRowDialog* dialog = shown.view.goToRowDialog();
    if (!dialog) return nullptr;
    EXPECT_TRUE(dialog->isVisible());
    dialog->numberField()->setText(number);
    (fileOrder ? dialog->fileOrderButton() : dialog->findChild<QRadioButton*>("goToDisplayedOrder"))->setChecked(true);
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    return dialog;
}

QString problemOf(GoToRowDialog* dialog) { return dialog->findChild<QLabel*>("goToRowProblem")->text(); }
}  // namespace

TEST(GoToRow, DisplayedOrderScrollsToAndSelectsTheRowBeyondTheModelWindow) {
    // Reversed, and longer than the model's window, so the row lies outside the first window.
    RowIndices reversed(3000);
    for (int i = 0; i < 3000; ++i) reversed[static_cast<std::size_t>(i)] = 2999 - i;
    Shown shown(numbered(3000), RowSelection(std::move(reversed)));
    shown.view.setWindowLimitForTesting(500);

    GoToRowDialog* dialog = goTo(shown, "2,500", false);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(shown.currentDatasetRow(), 500);  // displayed row 2,500 of the reversed list
    const QRect cell = shown.table()->visualRect(shown.table()->currentIndex());
    EXPECT_TRUE(shown.table()->viewport()->rect().contains(cell.center()));
}

TEST(GoToRow, FileOrderFindsTheRowInASortedListOrSaysItIsNotShown) {
    // Every other row, reversed: file row 11 (index 10) is shown, file row 12 is not.
    RowIndices evens;
    for (int i = 198; i >= 0; i -= 2) evens.push_back(i);
    Shown shown(numbered(200), RowSelection(std::move(evens)));

    GoToRowDialog* dialog = goTo(shown, "11", true);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(shown.currentDatasetRow(), 10);

    struct Case {
        QString number;
        bool fileOrder;
        QString problem;
    };
    const Case cases[] = {
        {"12", true, Localization::format("goto.not_shown", {"12"})},
        {"201", true, Localization::format("goto.out_of_range", {"200"})},
        {"101", false, Localization::format("goto.out_of_range", {"100"})},
        {"0", false, Localization::text("goto.invalid")},
    };
    for (const Case& c : cases) {
        dialog = goTo(shown, c.number, c.fileOrder);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(QTest::qWaitFor([&] { return problemOf(dialog) == c.problem; })) << c.number.toStdString();
        EXPECT_TRUE(dialog->isVisible()) << c.number.toStdString();
        dialog->reject();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(shown.currentDatasetRow(), 10);  // nothing moved
    }
}
