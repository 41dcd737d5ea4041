// The diff sheet on real files: opening with and without the window's file, choosing files
// (through the real open dialog and through an injected chooser), load failures, the key
// picker, a comparison end to end, the pills and the proportion bar as filters, the tooltip,
// overlapping loads and runs, and closing while work runs.
// Mouse events go through the sheet's own window, as the window system delivers them, so that
// moves without a button reach the sheet rather than whichever window lies under the cursor.
#define QTEST_QPA_MOUSE_HANDLING
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "QtPrinters.h"
#include "TestRunGate.h"
#include "engine/formats/TabularEngine.h"
#include "sheets/diff/CSVDiffView.h"
#include "sheets/diff/DiffBarTooltip.h"
#include "sheets/diff/DiffFileColumn.h"
#include "sheets/diff/DiffItemListModel.h"
#include "sheets/diff/DiffMonospacedText.h"
#include "sheets/diff/DiffProportionBar.h"
#include "sheets/diff/DiffSummaryPill.h"
#include "support/TempDir.h"
#include "ui/Localization.h"
#include "ui/Palette.h"

namespace {
using Side = CSVDiffView::Side;
using Task = CSVDiffView::Task;

// Baseline and comparison: key 1 modified (qty), 2 removed, 3 unchanged, 5 modified (name
// emptied), 4 added.
constexpr const char* kBefore =
    "id,name,qty\n"
    "1,apple,3\n"
    "2,pear,5\n"
    "3,plum,7\n"
    "5,fig,1\n";
// Keyed by id, the pair gives one added, one removed, two modified and one unchanged key. Row 4
// stands before row 5 here, which lets the tests see that added rows are listed last.
constexpr const char* kAfter =
    "id,name,qty\n"
    "1,apple,4\n"
    "3,plum,7\n"
    "4,kiwi,2\n"
    "5,,1\n";

// The search goes through all descendants and ignores visibility, so null means that no such
// button exists, not that it is hidden.
QPushButton* buttonWithText(const QWidget& root, const QString& text) {
    for (QPushButton* button : root.findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// Null when the sheet has no pill of this kind. Several tests use the result directly, so they
// rely on the pills existing.
DiffSummaryPill* pill(const QWidget& root, DiffRowKind kind) {
    for (DiffSummaryPill* candidate : root.findChildren<DiffSummaryPill*>()) {
        if (candidate->kind() == kind) return candidate;
    }
    return nullptr;
}

// Reads the model and not the painted list, so rows scrolled out of view count too. A string list
// value becomes one line joined with " / ".
QStringList listLines(const QListView& list, int role) {
    QStringList lines;
    const QAbstractItemModel& model = *list.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariant value = model.data(model.index(row, 0), role);
        lines << (value.typeId() == QMetaType::QStringList ? value.toStringList().join(QStringLiteral(" / "))
                                                           : value.toString());
    }
    return lines;
}

// The middle of the bar segment of `kind`, in bar coordinates.
QPoint segmentCentre(const DiffProportionBar& bar, DiffSegmentKind kind) {
    // A segment at x 10 with width 20 gives x 20. Without a match the failure is recorded and the
    // bar's corner returned, so the calling test goes on.
    for (const DiffBarSegment& segment : bar.segments()) {
        if (segment.kind == kind) return QPoint(static_cast<int>(segment.x + segment.width / 2), bar.height() / 2);
    }
    ADD_FAILURE() << "no segment of kind " << static_cast<int>(kind);
    return QPoint();
}

// Each test opens its own sheet as a child of host. The QPointer becomes null when a sheet deletes
// itself, which lets TearDown and the closing tests tell a closed sheet from an open one.
class CSVDiffViewTest : public ::testing::Test {
protected:
    // Only the host and the files are prepared here; each test calls open itself, because the
    // starting dataset is part of what it checks.
    void SetUp() override {
        host.resize(1000, 700);
        host.show();
        beforePath = dir.write("before.csv", kBefore);
        afterPath = dir.write("after.csv", kAfter);
    }
    // The gate opens first, since a run that is still held would keep the sheet busy until the
    // wait times out. The sheet may already be gone if the test closed it.
    void TearDown() override {
        gate.releaseAll();
        if (sheet) {
            EXPECT_TRUE(waitForIdle());
            delete sheet;
        }
    }

    // Opens the sheet with the window's dataset `current` (or none) and an injected chooser
    // that answers with `nextPath`.
    void open(DatasetPtr current) {
        sheet = new CSVDiffView(SheetContext{std::move(current)}, &host);
        // The chooser reads nextPath when it is called, so one installation serves every later
        // choice. With an empty path it never calls back, which is how a cancelled dialog looks to
        // the sheet.
        sheet->setFileChooser([this](Side, std::function<void(const QString&)> chosen) {
            if (!nextPath.empty()) chosen(QString::fromStdString(nextPath));
        });
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    }

    // Presses the side's choose button, answering the chooser with `path`.
    void choose(Side side, const std::string& path) {
        // Must be set before the click, because the injected chooser answers during it.
        nextPath = path;
        QPushButton* button = buttonWithText(
            *sheet, Localization::text(side == Side::baseline ? "diff.choose_left" : "diff.choose_right"));
        // An ASSERT in a helper like this one leaves only the helper: the test is marked as failed
        // but carries on with its next line.
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void chooseAndWait(Side side, const std::string& path) {
        choose(side, path);
        // Not usable while the gate holds a load, as the sheet would stay busy until the timeout;
        // those tests call choose alone.
        ASSERT_TRUE(waitForIdle());
    }
    void runAndWait() {
        // Needs both files loaded, since the button is disabled otherwise and the click would do
        // nothing.
        QTest::mouseClick(runButton(), Qt::LeftButton);
        ASSERT_TRUE(waitForIdle());
        ASSERT_TRUE(sheet->diffResult());
    }
    bool waitForIdle() {
        // Returns false after ten seconds and reports nothing itself, so callers have to check the
        // result.
        return QTest::qWaitFor([&] { return !sheet->isBusy(); }, 10000);
    }

    // Looked up by its label on each call, so no pointer is kept from one sheet to the next.
    QPushButton* runButton() const { return buttonWithText(*sheet, Localization::text("diff.run")); }
    QListView* list() const { return sheet->findChild<QListView*>(QStringLiteral("itemList")); }
    QComboBox* keyPicker() const { return sheet->findChild<QComboBox*>(QStringLiteral("keyPicker")); }
    DiffProportionBar* bar() const { return sheet->findChild<DiffProportionBar*>(QStringLiteral("proportionBar")); }
    QString shownName(Side side) const {
        return sheet
            ->findChild<DiffFileColumn*>(side == Side::baseline ? QStringLiteral("baselineColumn")
                                                                : QStringLiteral("comparisonColumn"))
            ->shownName();
    }
    QLabel* errorLabel() const { return sheet->findChild<QLabel*>(QStringLiteral("errorText")); }

    TempDir dir;
    std::string beforePath, afterPath, nextPath;
    // Parent of every sheet. TearDown deletes the sheet explicitly, before the members of the
    // fixture are destroyed.
    QWidget host;
    TestRunGate gate;  // released in TearDown before the sheet is deleted
    QPointer<CSVDiffView> sheet;
};

TEST_F(CSVDiffViewTest, OpensWithTheWindowFileAsBaselineAndItsFirstHeaderAsKey) {
    // Loaded directly on this thread, so the sheet starts with a finished dataset, as it would get
    // from a window with an open file.
    open(TabularEngine::loadFile(beforePath));
    EXPECT_EQ(shownName(Side::baseline), "before.csv");
    EXPECT_EQ(shownName(Side::comparison), "No comparison selected");
    ASSERT_TRUE(keyPicker());
    EXPECT_TRUE(keyPicker()->isVisible());
    EXPECT_EQ(keyPicker()->currentText(), "id");
    // One entry for each header of before.csv: id, name and qty.
    EXPECT_EQ(keyPicker()->count(), 3);
    EXPECT_EQ(sheet->selectedKeyColumn(), "id");
    ASSERT_TRUE(buttonWithText(*sheet, Localization::text("diff.use_current")));
    EXPECT_TRUE(buttonWithText(*sheet, Localization::text("diff.use_current"))->isVisible());
    // The baseline alone is not enough; the button becomes enabled once the comparison is loaded
    // below.
    EXPECT_FALSE(runButton()->isEnabled());
    // There is no result yet, so the list stays hidden; the end-to-end test sees it appear after a
    // run.
    EXPECT_FALSE(sheet->findChild<QListView*>()->isVisible());
    EXPECT_EQ(sheet->minimumSize(), QSize(780, 540));

    chooseAndWait(Side::comparison, afterPath);
    EXPECT_EQ(shownName(Side::comparison), "after.csv");
    EXPECT_TRUE(runButton()->isEnabled());
}

TEST_F(CSVDiffViewTest, OpensWithoutAFileWithPlaceholdersAndNoKeyPicker) {
    open(nullptr);
    EXPECT_EQ(shownName(Side::baseline), "No baseline selected");
    EXPECT_EQ(shownName(Side::comparison), "No comparison selected");
    // Without a window file this button is not created at all, whereas the key picker exists but
    // is hidden.
    EXPECT_FALSE(buttonWithText(*sheet, Localization::text("diff.use_current")));
    EXPECT_FALSE(keyPicker()->isVisible());
    EXPECT_FALSE(runButton()->isEnabled());

    // Pressing Return with nothing to compare does nothing; Escape closes the sheet.
    QTest::keyClick(sheet, Qt::Key_Return);
    // The generation counts the runs started for a task, so 0 shows that Return did not even begin
    // a comparison.
    EXPECT_EQ(sheet->generation(Task::compare), 0u);
    QTest::keyClick(sheet, Qt::Key_Escape);
    // A null QPointer shows that closing deletes the sheet and does not just hide it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
}

TEST_F(CSVDiffViewTest, ChoosesTheComparisonInTheOpenDialogByTypingItsPath) {
    open(TabularEngine::loadFile(beforePath));
    sheet->setFileChooser(nullptr);  // the real dialog
    // A JSON Lines file: a typed path is taken whatever the dialog's type filter shows.
    const std::string jsonPath = dir.write("after.jsonl",
                                           "{\"id\":\"1\",\"name\":\"apple\",\"qty\":\"4\"}\n"
                                           "{\"id\":\"3\",\"name\":\"plum\",\"qty\":\"7\"}\n");
    // The second round replaces the first comparison, so the format and the diff checked after the
    // loop belong to the JSON Lines file.
    for (const std::string& path : {afterPath, jsonPath}) {
        QTest::mouseClick(buttonWithText(*sheet, Localization::text("diff.choose_right")), Qt::LeftButton);
        // The dialog must be Qt's own widget dialog, as a native one would have no child widgets
        // to type into; fileNameEdit is the name Qt gives its path field.
        auto* dialog = sheet->findChild<QFileDialog*>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(fileName);
        QTest::keyClicks(fileName, QString::fromStdString(path));
        QTest::keyClick(fileName, Qt::Key_Return);
        // Waits for the dialog to be deleted, not just closed; otherwise findChild could return
        // the old one in the next round.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->findChild<QFileDialog*>() == nullptr; }));
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(shownName(Side::comparison), QString::fromStdString(std::filesystem::path(path).filename()));
    }
    ASSERT_TRUE(sheet->rightDataset());
    EXPECT_EQ(sheet->rightDataset()->format, TabularFormat::jsonl);

    // Return presses the default button, "diff.run".
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(sheet->diffResult());
    // The JSON file has only ids 1 and 3. Id 1 changes its qty from 3 to 4, ids 2 and 5 are
    // missing, and id 3 is equal and therefore not listed.
    EXPECT_EQ(listLines(*list(), Qt::DisplayRole),
              QStringList({"MODIFIED  id: 1", "REMOVED  id: 2", "REMOVED  id: 5"}));
}

TEST_F(CSVDiffViewTest, CancellingTheOpenDialogChangesNothing) {
    open(nullptr);
    sheet->setFileChooser(nullptr);
    QTest::mouseClick(buttonWithText(*sheet, Localization::text("diff.choose_left")), Qt::LeftButton);
    auto* dialog = sheet->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    // Escape goes to the dialog, not to the sheet, which would close on it; the last check
    // confirms that the sheet is still open.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->findChild<QFileDialog*>() == nullptr; }));
    // Being idle right after the dialog has gone shows that cancelling started no load.
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_EQ(shownName(Side::baseline), "No baseline selected");
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(CSVDiffViewTest, ComparesTwoFilesEndToEnd) {
    open(nullptr);
    chooseAndWait(Side::baseline, beforePath);
    EXPECT_EQ(keyPicker()->currentText(), "id");  // an empty key takes the new baseline's first header
    chooseAndWait(Side::comparison, afterPath);
    runAndWait();

    // The counts are of keys: 4 is added, 2 removed, 1 and 5 modified, and 3 unchanged.
    EXPECT_EQ(pill(*sheet, DiffRowKind::added)->text(), Localization::text("diff.added") + ": 1");
    EXPECT_EQ(pill(*sheet, DiffRowKind::removed)->text(), Localization::text("diff.removed") + ": 1");
    EXPECT_EQ(pill(*sheet, DiffRowKind::modified)->text(), Localization::text("diff.modified") + ": 2");
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("unchangedText"))->text(),
              Localization::text("diff.unchanged") + ": 1");
    // The time differs from run to run, so only its form is checked: digits, one decimal place and
    // the unit, as in "0.4 ms".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d ms$"))
                    .match(sheet->findChild<QLabel*>(QStringLiteral("durationText"))->text())
                    .hasMatch());

    EXPECT_TRUE(list()->isVisible());
    // Rows follow the baseline's order, here 1, 2 and 5, and the added ones come after them. The
    // unchanged id 3 has no entry.
    EXPECT_EQ(listLines(*list(), Qt::DisplayRole),
              QStringList({"MODIFIED  id: 1", "REMOVED  id: 2", "MODIFIED  id: 5", "ADDED  id: 4"}));
    // A modified row shows only the columns that differ, old value first, with ∅ for an empty
    // cell. Removed and added rows show all their values.
    EXPECT_EQ(listLines(*list(), DiffItemListModel::DetailRole),
              QStringList({"qty: 3 → 4", "2 | pear | 5", "name: fig → ∅", "4 | kiwi | 2"}));

    // The segments: added, modified, removed, unchanged, in that order, 2 points apart.
    const std::vector<DiffBarSegment> segments = bar()->segments();
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].kind, DiffSegmentKind::added);
    EXPECT_EQ(segments[1].kind, DiffSegmentKind::modified);
    EXPECT_EQ(segments[2].kind, DiffSegmentKind::removed);
    EXPECT_EQ(segments[3].kind, DiffSegmentKind::unchanged);
    // The second segment starts where the first ends plus the gap of 2. Its width is twice the
    // first's because two rows were modified and one was added.
    EXPECT_DOUBLE_EQ(segments[1].x, segments[0].width + 2);
    EXPECT_DOUBLE_EQ(segments[1].width, 2 * segments[0].width);
    EXPECT_EQ(bar()->height(), 8);

    // The list paints each kind's badge in its colour.
    const QImage shot = list()->viewport()->grab().toImage();
    // Looks at the left 120 pixels only, where the badges are. The channel differences may add up
    // to less than 40, which allows for blended edges: 10 off in each channel makes 30 and passes,
    // 14 makes 42 and does not.
    auto hasColour = [&](const QColor& wanted) {
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < std::min(shot.width(), 120); ++x) {
                const QColor seen = shot.pixelColor(x, y);
                if (std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
                        std::abs(seen.blue() - wanted.blue()) <
                    40) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(hasColour(Palette::green()));
    EXPECT_TRUE(hasColour(Palette::red()));
    EXPECT_TRUE(hasColour(Palette::orange()));
}

TEST_F(CSVDiffViewTest, AFailedLoadKeepsTheOtherSideAndTheResult) {
    // A file of zero bytes, without even a header line, to make the load fail.
    const std::string emptyPath = dir.write("empty.csv", "");
    open(TabularEngine::loadFile(beforePath));
    chooseAndWait(Side::comparison, afterPath);
    runAndWait();

    // The failure is tried on each side in turn, and both names and the old result must survive
    // each time.
    for (const Side side : {Side::comparison, Side::baseline}) {
        chooseAndWait(side, emptyPath);
        ASSERT_TRUE(sheet->errorMessage());
        EXPECT_EQ(*sheet->errorMessage(), "The selected file is empty.");
        EXPECT_TRUE(errorLabel()->isVisible());
        EXPECT_EQ(errorLabel()->text(), "The selected file is empty.");
        EXPECT_EQ(shownName(Side::baseline), "before.csv");
        EXPECT_EQ(shownName(Side::comparison), "after.csv");
        // The four entries of the earlier comparison: two modified, one removed and one added.
        EXPECT_EQ(list()->model()->rowCount(), 4);
        // Both sides still hold their last good dataset, so a new run remains possible.
        EXPECT_TRUE(runButton()->isEnabled());
    }
    // A file that cannot be opened gives another message than an empty one: the path followed by
    // the system's error text.
    chooseAndWait(Side::baseline, dir.path().string() + "/missing.csv");
    EXPECT_EQ(*sheet->errorMessage(),
              QString::fromStdString(dir.path().string() + "/missing.csv: No such file or directory"));

    // The next successful load clears the error.
    chooseAndWait(Side::comparison, afterPath);
    // The error came from the baseline and this load was for the comparison, so a success on
    // either side clears it.
    EXPECT_FALSE(sheet->errorMessage());
    EXPECT_FALSE(errorLabel()->isVisible());
}

TEST_F(CSVDiffViewTest, AChosenKeyStaysWithANewBaselineThatLacksIt) {
    const std::string codesPath = dir.write("codes.csv", "code,qty\nA,1\nB,2\n");
    open(TabularEngine::loadFile(beforePath));
    keyPicker()->setFocus();
    QTest::keyClick(keyPicker(), Qt::Key_Down);  // id → name
    // From here on the key is the user's choice and no longer the default taken from the first
    // header.
    EXPECT_EQ(sheet->selectedKeyColumn(), "name");

    chooseAndWait(Side::baseline, codesPath);
    EXPECT_EQ(shownName(Side::baseline), "codes.csv");
    // A new baseline fills in only an empty key. This chosen one stays, although codes.csv has no
    // such column.
    EXPECT_EQ(sheet->selectedKeyColumn(), "name");
    EXPECT_EQ(keyPicker()->count(), 2);
    EXPECT_EQ(keyPicker()->currentIndex(), -1);  // the kept key is not among the new headers

    // The baseline is then keyed by position; the comparison by name.
    chooseAndWait(Side::comparison, afterPath);
    runAndWait();
    EXPECT_EQ(sheet->diffResult()->keyColumnName, "name");
    // The baseline has no name column, so its two rows are called #1 and #2. The comparison's
    // fourth row has an empty name and becomes #4. Nothing matches, which leaves two removed and
    // four added rows.
    EXPECT_EQ(listLines(*list(), Qt::DisplayRole),
              QStringList({"REMOVED  name: #1", "REMOVED  name: #2", "ADDED  name: apple", "ADDED  name: plum",
                           "ADDED  name: kiwi", "ADDED  name: #4"}));

    // "Use current" brings back the window's file with its first header as the key.
    QTest::mouseClick(buttonWithText(*sheet, Localization::text("diff.use_current")), Qt::LeftButton);
    // Checked without a wait: the sheet still has the window's dataset, so nothing is loaded
    // again. Unlike a newly chosen file, this also resets the key.
    EXPECT_EQ(shownName(Side::baseline), "before.csv");
    EXPECT_EQ(sheet->selectedKeyColumn(), "id");
    EXPECT_EQ(keyPicker()->currentText(), "id");
}

TEST_F(CSVDiffViewTest, PillsToggleTheListFilter) {
    open(TabularEngine::loadFile(beforePath));
    chooseAndWait(Side::comparison, afterPath);
    runAndWait();
    DiffSummaryPill* added = pill(*sheet, DiffRowKind::added);
    DiffSummaryPill* modified = pill(*sheet, DiffRowKind::modified);
    // 0.14 is the fill of a pill at rest, and 0.3 that of the pill whose filter is active.
    EXPECT_DOUBLE_EQ(added->fillOpacity(), 0.14);

    QTest::mouseClick(added, Qt::LeftButton);
    EXPECT_EQ(sheet->filterKind(), DiffRowKind::added);
    EXPECT_EQ(listLines(*list(), Qt::DisplayRole), QStringList({"ADDED  id: 4"}));
    EXPECT_DOUBLE_EQ(added->fillOpacity(), 0.3);
    EXPECT_DOUBLE_EQ(modified->fillOpacity(), 0.14);

    QTest::mouseClick(modified, Qt::LeftButton);  // another pill switches the filter
    EXPECT_EQ(listLines(*list(), Qt::DisplayRole), QStringList({"MODIFIED  id: 1", "MODIFIED  id: 5"}));
    EXPECT_DOUBLE_EQ(added->fillOpacity(), 0.14);

    QTest::mouseClick(modified, Qt::LeftButton);
    // Clicking the active pill a second time removes the filter, and all four entries are back.
    EXPECT_FALSE(sheet->filterKind());
    EXPECT_EQ(list()->model()->rowCount(), 4);
    EXPECT_DOUBLE_EQ(modified->fillOpacity(), 0.14);

    // A new run clears the filter.
    QTest::mouseClick(added, Qt::LeftButton);
    // A result from the first run already exists, so here it is the wait for idle, not the result
    // check, that shows the second run has ended.
    runAndWait();
    EXPECT_FALSE(sheet->filterKind());
    EXPECT_EQ(list()->model()->rowCount(), 4);
}

TEST_F(CSVDiffViewTest, BarSegmentsFilterAndTheirTooltipGivesTheShare) {
    // Ids 1 and 2 are in both files and 3 only in the second, so one of three keys is added and
    // two are unchanged.
    const std::string twoPath = dir.write("two.csv", "id\n1\n2\n");
    const std::string threePath = dir.write("three.csv", "id\n1\n2\n3\n");
    open(nullptr);
    chooseAndWait(Side::baseline, twoPath);
    chooseAndWait(Side::comparison, threePath);
    runAndWait();
    DiffProportionBar* proportion = bar();
    // Kinds without rows get no segment: nothing was removed or modified here.
    ASSERT_EQ(proportion->segments().size(), 2u);

    QTest::mouseMove(proportion, segmentCentre(*proportion, DiffSegmentKind::added));
    ASSERT_EQ(proportion->hoveredSegment(), DiffSegmentKind::added);
    EXPECT_DOUBLE_EQ(proportion->targetOpacity(DiffSegmentKind::added), 1.0);
    // While one segment is hovered the others dim to 0.35; without a hover they rest at 0.78, as
    // checked at the end.
    EXPECT_DOUBLE_EQ(proportion->targetOpacity(DiffSegmentKind::unchanged), 0.35);
    DiffBarTooltip* tooltip = proportion->tooltip();
    ASSERT_TRUE(tooltip);
    EXPECT_TRUE(tooltip->isPresented());
    EXPECT_EQ(tooltip->findChild<QLabel*>(QStringLiteral("tooltipLabel"))->text(), Localization::text("diff.added"));
    // One key of three is 33.3 percent; the two unchanged ones below make 66.7.
    EXPECT_EQ(tooltip->findChild<QLabel*>(QStringLiteral("tooltipCount"))->text(), "1 rows (33.3%)");
    // Anchored at the bar's top-left corner, 34 points up (the shadow margin lies around it).
    EXPECT_EQ(tooltip->pos() + QPoint(DiffBarTooltip::kShadowMargin, DiffBarTooltip::kShadowMargin),
              proportion->mapTo(sheet, QPoint(0, -34)));

    QTest::mouseMove(proportion, segmentCentre(*proportion, DiffSegmentKind::unchanged));
    EXPECT_EQ(tooltip->findChild<QLabel*>(QStringLiteral("tooltipCount"))->text(), "2 rows (66.7%)");

    QTest::mouseClick(proportion, Qt::LeftButton, {}, segmentCentre(*proportion, DiffSegmentKind::added));
    EXPECT_EQ(sheet->filterKind(), DiffRowKind::added);
    // Bar and pills work on the same filter, so a click on a segment also highlights the matching
    // pill.
    EXPECT_DOUBLE_EQ(pill(*sheet, DiffRowKind::added)->fillOpacity(), 0.3);
    QTest::mouseClick(proportion, Qt::LeftButton, {}, segmentCentre(*proportion, DiffSegmentKind::added));
    EXPECT_FALSE(sheet->filterKind());
    QTest::mouseClick(proportion, Qt::LeftButton, {}, segmentCentre(*proportion, DiffSegmentKind::added));
    // Unchanged rows are never listed, so there is no filter for them; clicking their segment
    // clears the one set just before.
    QTest::mouseClick(proportion, Qt::LeftButton, {}, segmentCentre(*proportion, DiffSegmentKind::unchanged));
    EXPECT_FALSE(sheet->filterKind());

    // Leaving the bar clears the hover and fades the tooltip out.
    QTest::mouseMove(sheet, QPoint(5, 5));
    EXPECT_FALSE(proportion->hoveredSegment());
    EXPECT_DOUBLE_EQ(proportion->targetOpacity(DiffSegmentKind::added), 0.78);
    // The tooltip counts as dismissed at once, but its widget stays visible until the fade is
    // over, hence the wait after this.
    EXPECT_FALSE(tooltip->isPresented());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tooltip->isVisible(); }));
}

TEST_F(CSVDiffViewTest, OnlyUnchangedKeysGiveOneFullWidthSegmentAndAnEmptyList) {
    open(TabularEngine::loadFile(beforePath));
    // The same file on both sides makes every key equal.
    chooseAndWait(Side::comparison, beforePath);
    runAndWait();
    const std::vector<DiffBarSegment> segments = bar()->segments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].kind, DiffSegmentKind::unchanged);
    EXPECT_DOUBLE_EQ(segments[0].x, 0);
    // With a single segment there is no gap to subtract, so it fills the bar.
    EXPECT_DOUBLE_EQ(segments[0].width, bar()->width());
    EXPECT_EQ(pill(*sheet, DiffRowKind::added)->text(), Localization::text("diff.added") + ": 0");

    QTest::mouseClick(bar(), Qt::LeftButton, {}, segmentCentre(*bar(), DiffSegmentKind::unchanged));
    EXPECT_FALSE(sheet->filterKind());
    // The list is empty even without a filter, because unchanged rows never get an entry.
    EXPECT_EQ(list()->model()->rowCount(), 0);
}

TEST_F(CSVDiffViewTest, LoadsRunOffTheGuiThreadAndTheNewestChoiceWins) {
    const std::string otherPath = dir.write("other.csv", "id\n9\n");
    open(TabularEngine::loadFile(beforePath));
    chooseAndWait(Side::comparison, afterPath);
    // The load of after.csv was generation 1, so only the next one is held. It stops after its
    // work is done, with its result not yet delivered.
    gate.hold(CSVDiffView::runKind(Task::loadComparison), TestRunGate::Stage::done, {2});

    choose(Side::comparison, otherPath);  // held once loaded
    // Makes sure that generation 2 has really reached the gate before the next choice, so the
    // order in which the two loads end is certain.
    ASSERT_TRUE(gate.waitUntilHeld(CSVDiffView::runKind(Task::loadComparison), 2));
    auto* column = sheet->findChild<DiffFileColumn*>(QStringLiteral("comparisonColumn"));
    EXPECT_TRUE(column->isBusy());
    EXPECT_EQ(shownName(Side::comparison), "after.csv");  // the previous file stays until the load ends
    // The old comparison is still shown, but no run may start while its replacement is loading.
    EXPECT_FALSE(runButton()->isEnabled());

    choose(Side::comparison, beforePath);  // generation 3 runs at once
    // Waits for the name and not for idle, because generation 2 is still held at the gate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownName(Side::comparison) == "before.csv"; }));
    // The older load now ends last. If its result were applied, the name would change to
    // other.csv.
    gate.release(CSVDiffView::runKind(Task::loadComparison), 2);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(shownName(Side::comparison), "before.csv");
    EXPECT_FALSE(column->isBusy());
    EXPECT_TRUE(runButton()->isEnabled());
}

TEST_F(CSVDiffViewTest, ASupersededRunNeverReplacesTheNewerResult) {
    open(TabularEngine::loadFile(beforePath));
    chooseAndWait(Side::comparison, afterPath);
    // Holds the first comparison only, so the second one can overtake it.
    gate.hold(CSVDiffView::runKind(Task::compare), TestRunGate::Stage::done, {1});

    QTest::mouseClick(runButton(), Qt::LeftButton);  // keyed by id, held once its work is done
    ASSERT_TRUE(gate.waitUntilHeld(CSVDiffView::runKind(Task::compare), 1));
    keyPicker()->setFocus();
    QTest::keyClick(keyPicker(), Qt::Key_Down);      // name
    QTest::mouseClick(runButton(), Qt::LeftButton);  // keyed by name, runs at once
    // The held run has delivered nothing, so the first result to appear must come from the second
    // run, as its key confirms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->diffResult() != nullptr; }));
    EXPECT_EQ(sheet->diffResult()->keyColumnName, "name");

    // The older result, keyed by id, arrives after the newer one and must be dropped.
    gate.release(CSVDiffView::runKind(Task::compare), 1);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sheet->diffResult()->keyColumnName, "name");
    EXPECT_EQ(sheet->generation(Task::compare), 2u);
}

TEST_F(CSVDiffViewTest, ClosingWhileALoadOrARunIsInFlightIsSafe) {
    // One round closes the sheet during a load, the other during a comparison, each on a newly
    // opened sheet.
    for (const Task held : {Task::loadComparison, Task::compare}) {
        open(TabularEngine::loadFile(beforePath));
        // A comparison needs both files, so this load must be finished before the run button can
        // be pressed.
        if (held == Task::compare) chooseAndWait(Side::comparison, afterPath);
        gate.hold(CSVDiffView::runKind(held), TestRunGate::Stage::done);
        if (held == Task::compare) {
            QTest::mouseClick(runButton(), Qt::LeftButton);
        } else {
            choose(Side::comparison, afterPath);
        }
        // Asserted before the thread is created: leaving the test with a thread not yet joined
        // would end the process.
        ASSERT_TRUE(sheet->isBusy());

        // The sheet waits for its running task when it goes; let that task go a little later,
        // from another thread, as a slow load would finish.
        std::thread finisher([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            gate.releaseAll();
        });
        QTest::keyClick(sheet, Qt::Key_Escape);
        // A failed EXPECT lets the test continue, so the join below is reached in every case.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
        finisher.join();
        QTest::qWait(50);  // any result posted late would arrive now
        // Both rounds share the fixture's gate, so its state is cleared before the next one sets
        // its own hold.
        gate.reset();
    }
}
TEST(DiffMonospacedText, FitsTextsByCountingCharactersAndFallsBackToTheFont) {
    const DiffMonospacedText text(Palette::captionStyleFont(QFont::Normal, true));
    const qreal advance = text.characterWidth();
    // All widths below are multiples of this advance, so a value of zero would make the cases
    // meaningless.
    ASSERT_GT(advance, 0);
    const QFontMetricsF metrics(text.font());
    // Widths are given in characters and multiplied by the advance, so the cases do not depend on
    // the font's real size.
    struct Case {
        QString text;
        qreal widthInCharacters;
        QString elided;
        qsizetype firstLine;
    };
    // Eliding spends one place on the ellipsis: "abcdef" at width 4 keeps three letters, while a
    // first line takes four. The space at a break belongs to the line even beyond the width, so
    // "Grüße aus " counts 10 at width 9.
    const Case cases[] = {
        {"abc", 3, "abc", 3},                    // fits exactly
        {"abcdef", 4, "abc…", 4},                // no space: broken anywhere
        {"ab cd ef", 6, "ab cd…", 6},            // broken after the last space that fits
        {"Grüße aus Köln", 9, "Grüße au…", 10},  // Latin letters count one each
        {"", 5, "", 0},
    };
    for (const Case& c : cases) {
        const qreal width = c.widthInCharacters * advance;
        EXPECT_EQ(text.elided(c.text, width), c.elided) << c.text.toStdString();
        EXPECT_EQ(text.firstLineLength(c.text, width), c.firstLine) << c.text.toStdString();
        // The character count must agree with the font's own measure; half a unit is allowed for
        // rounding.
        EXPECT_LE(metrics.horizontalAdvance(text.elided(c.text, width)), width + 0.5) << c.text.toStdString();
    }
    // Other scripts are measured by the font.
    const QString cjk = QStringLiteral("東京都の住所です");
    // These characters need not be as wide as a Latin one, so counting them would be wrong and the
    // width must equal the font's measure.
    EXPECT_DOUBLE_EQ(text.width(cjk), metrics.horizontalAdvance(cjk));
    // Only the upper limit is checked, because how many of these characters fit depends on the
    // font in use.
    EXPECT_LE(metrics.horizontalAdvance(text.elided(cjk, 4 * advance)), 4 * advance + 0.5);
}
}  // namespace
