// Hiding, showing and moving columns on real widgets: the header menu, the searchable chooser,
// "Hide Empty Columns" and dragging a header.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/table/ColumnChooser.h"
#include "app/table/RowTableModel.h"
#include "app/table/TableWorkspaceView.h"
#include "engine/formats/TabularEngine.h"

namespace {
DatasetPtr load(const std::string& csv) {
    return TabularEngine::loadData(ByteBuffer::copyOf(csv), std::nullopt, "t.csv", TabularFormat::csv);
}

struct Shown {
    explicit Shown(DatasetPtr data) : dataset(std::move(data)) {
        view.resize(1000, 400);
        view.setState(dataset, RowSelection::allRows(dataset->rowCount()), 1, std::nullopt, std::nullopt, true);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    QHeaderView* header() const { return view.tableView()->horizontalHeader(); }
    QPoint headerPoint(int section) const {
        return {header()->sectionViewportPosition(section) + header()->sectionSize(section) / 2,
                header()->height() / 2};
    }
    // Opens the header menu on `section` and triggers the entry named `action`.
    void triggerHeaderAction(int section, const char* action) {
        QTimer::singleShot(0, [action] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            QAction* entry = menu->findChild<QAction*>(action);
            ASSERT_TRUE(entry);
            menu->close();
            entry->trigger();
        });
        emit header()->customContextMenuRequested(headerPoint(section));
    }
    std::vector<bool> hidden() const {
        std::vector<bool> flags;
        for (int section = 1; section < header()->count(); ++section)
            flags.push_back(header()->isSectionHidden(section));
        return flags;
    }

    DatasetPtr dataset;
    TableWorkspaceView view;
};
}  // namespace

TEST(ColumnHiding, HeaderMenuHidesAndTheChooserShowsAgain) {
    Shown shown(load("alpha,beta,gamma\n1,2,3\n"));
    const int betaWidth = shown.header()->sectionSize(2);
    const int length = shown.header()->length();
    shown.triggerHeaderAction(2, "hideColumnAction");
    EXPECT_EQ(shown.hidden(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(shown.header()->length(), length - betaWidth) << "a hidden column leaves no room behind";
    shown.triggerHeaderAction(1, "hideColumnAction");
    // The last shown data column stays.
    shown.triggerHeaderAction(3, "hideColumnAction");
    EXPECT_EQ(shown.hidden(), (std::vector<bool>{true, true, false}));

    shown.triggerHeaderAction(3, "chooseColumnsAction");
    ColumnChooser* chooser = shown.view.columnChooser();
    ASSERT_TRUE(chooser);
    QListWidget* list = chooser->list();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);

    QTest::keyClicks(chooser->searchField(), "ETA");  // case-insensitive
    EXPECT_TRUE(list->item(0)->isHidden());
    EXPECT_FALSE(list->item(1)->isHidden());
    const QRect beta = list->visualItemRect(list->item(1));
    // A click on the checkbox: the left of the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(beta.left() + 10, beta.center().y()));
    EXPECT_EQ(shown.hidden(), (std::vector<bool>{true, false, false}));

    QTest::mouseClick(chooser->findChild<QPushButton*>("columnChooserShowAll"), Qt::LeftButton);
    EXPECT_EQ(shown.hidden(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(shown.header()->length(), length);

    // A new file shows every column and closes the chooser of the old one.
    shown.triggerHeaderAction(1, "hideColumnAction");
    DatasetPtr other = load("x,y\n1,2\n");
    shown.view.setState(other, RowSelection::allRows(1), 2, std::nullopt, std::nullopt, true);
    EXPECT_EQ(shown.hidden(), (std::vector<bool>{false, false}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.view.columnChooser(); }));
}

TEST(ColumnHiding, HideEmptyColumnsHidesOnlyColumnsWithoutText) {
    Shown shown(load("id,blank,note,none\n1,,,\n2,\"\",x,\n"));
    QSignalSpy done(&shown.view, &TableWorkspaceView::hiddenEmptyColumns);
    shown.triggerHeaderAction(1, "hideEmptyColumnsAction");
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(done.takeFirst().at(0).toInt(), 2);
    EXPECT_EQ(shown.hidden(), (std::vector<bool>{false, true, false, true}));
}

TEST(ColumnHiding, DraggingAHeaderMovesTheColumn) {
    Shown shown(load("a,b,c\n1,2,3\n"));
    QWidget* headerViewport = shown.header()->viewport();
    const QPoint from = shown.headerPoint(3);
    const QPoint to(shown.header()->sectionViewportPosition(1) + 5, from.y());
    // The mouse's own events, with the button held through the moves: QTest's move helper does
    // not always carry the pressed button, which made the drag depend on timing.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, headerViewport->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(headerViewport, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 10; ++step)
        send(QEvent::MouseMove, from + (to - from) * step / 10, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(shown.header()->logicalIndex(1), 3);
    EXPECT_EQ(shown.header()->logicalIndex(0), 0);       // the row numbers stay first
    EXPECT_EQ(shown.view.model()->cellText(0, 3), "3");  // the model is untouched
}

TEST(ColumnHiding, FitSizesToTheHeaderAndTheCellsInViewWithinTheLimits) {
    const std::string wide(400, 'w');
    Shown shown(load("a,b,c\nx," + wide + ",y\n"));
    QHeaderView* header = shown.header();
    shown.triggerHeaderAction(2, "fitColumnAction");
    EXPECT_EQ(header->sectionSize(2), 800);  // the widest a column gets
    EXPECT_EQ(header->sectionSize(1), 110);  // the others keep their widths
    shown.triggerHeaderAction(1, "fitAllColumnsAction");
    EXPECT_EQ(header->sectionSize(1), 70);  // a short column shrinks to the narrowest width
    EXPECT_EQ(header->sectionSize(2), 800);
}
