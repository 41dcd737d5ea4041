// The column inspector on real widgets: empty state, the cards' texts for typical columns,
// bar geometry, tooltips and the hover rules.
#include <QComboBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/inspector/ColumnInspectorView.h"
#include "app/inspector/CompletenessBar.h"
#include "app/inspector/ComboBoxElision.h"
#include "app/inspector/HistogramChart.h"
#include "app/inspector/InspectorHeaderBadge.h"
#include "app/inspector/InspectorMetricTile.h"
#include "app/inspector/InspectorRangeCard.h"
#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"
#include "app/inspector/TopValuesList.h"

namespace {
// The cells '5', '', '5', 'x' of an integer column.
ColumnStats fivesColumn() {
    ColumnStats stats;
    stats.columnName = "amount";
    stats.detectedType = ColumnType::integer;
    stats.totalRows = 4;
    // Three of four cells are filled, so the empty share is 1 / 4 = 25 percent.
    stats.nonNullCount = 3;
    stats.nullCount = 1;
    stats.nullPercentage = 25;
    stats.uniqueCount = 2;
    // The text bounds deliberately differ from the numeric ones: "x" is the largest text, while
    // the only number is 5. This lets a test tell which pair the range card uses.
    stats.minString = "5";
    stats.maxString = "x";
    stats.minNumeric = stats.maxNumeric = stats.mean = stats.median = 5;
    // The two percentages of an entry have different bases. "5" occurs twice: 2 of 3 filled cells
    // is 66.7, 2 of all 4 rows is 50. For "x" the same sums give 33.3 and 25.
    stats.topValues = {{"5", "5", 2, 200.0 / 3, 50}, {"x", "x", 1, 100.0 / 3, 25}};
    // The bin's 66.7 percent also counts against the 3 filled cells, including "x", not against
    // the 2 numeric ones.
    stats.histogramBins = {{0, 5, 5, 2, 200.0 / 3, 50, true}};
    return stats;
}

// Numbers 1, 2, 3, 4 and no empty cells.
ColumnStats oneToFour() {
    ColumnStats stats;
    stats.columnName = "n";
    stats.detectedType = ColumnType::integer;
    stats.totalRows = stats.nonNullCount = stats.uniqueCount = 4;
    stats.minString = "1";
    stats.maxString = "4";
    stats.minNumeric = 1;
    stats.maxNumeric = 4;
    stats.mean = stats.median = 2.5;
    for (int i = 0; i < 4; ++i) {
        const std::string text = std::to_string(i + 1);
        stats.topValues.push_back({text, text, 1, 25, 25});
        // The range 1 to 4 in four bins gives a width of 0.75, so the bins are 1 to 1.75, 1.75 to
        // 2.5, 2.5 to 3.25 and 3.25 to 4. Only the last one carries the closing flag.
        stats.histogramBins.push_back({i, 1 + 0.75 * i, i == 3 ? 4 : 1 + 0.75 * (i + 1), 1, 25, 25, i == 3});
    }
    return stats;
}

ColumnStats allEmpty(std::int64_t rows) {
    ColumnStats stats;
    stats.columnName = "blank";
    stats.totalRows = stats.nullCount = rows;
    // With no rows there is no share to compute, so 0 stands in for the undefined 0 / 0.
    stats.nullPercentage = rows > 0 ? 100 : 0;
    return stats;
}

// Hands the event straight to the widget, without moving the real pointer. sendEvent returns after
// the widget has handled it, so hover state can be read on the next line. No leave event follows:
// a widget stays hovered until it gets another move or a leave.
void moveMouse(QWidget* widget, QPointF position) {
    QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// Holds a visible inspector at 295 pixels, the width its size hint asks for, and tall enough for
// the cards. Tests read bar and row rectangles from it, so they go through show(), which lets the
// layout run before returning.
struct ShownInspector {
    ShownInspector() {
        view.resize(295, 1000);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void show(const ColumnStats& stats, std::optional<int> column = 0) {
        // The headers stay the same from call to call. A test that wants to look like a column
        // switch has to pass another index, since new statistics alone count as new rows of the
        // same column.
        view.setState(stats, headers, column);
        QCoreApplication::processEvents();  // lay the cards out
    }
    // The order is that of the tiles: filled cells, empty share with count, distinct values, total
    // rows.
    QStringList tileValues() const {
        QStringList values;
        for (InspectorMetricTile* tile : view.metricTiles()) values << tile->value();
        return values;
    }

    std::vector<std::string> headers = {"amount", "n", "blank"};
    ColumnInspectorView view;
};
}  // namespace

TEST(NumberFormatting, FormatNumberKeepsWholeNumbersShortBelowOneTrillion) {
    // Whole numbers with a magnitude below 1e12 print bare; other finite values get two decimals.
    // So 999999999999 stays short while 1e12 gains ".00", and the sign makes no difference. 0.005
    // rounds up to 0.01 because its nearest double lies slightly above it.
    const std::pair<double, const char*> cases[] = {
        {42, "42"},
        {42.5, "42.50"},
        {-0.25, "-0.25"},
        {3, "3"},
        {2.5, "2.50"},
        {0, "0"},
        {-7, "-7"},
        {999999999999.0, "999999999999"},
        {1e12, "1000000000000.00"},
        {-1e12, "-1000000000000.00"},
        {0.005, "0.01"},
        {std::nan(""), "nan"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(NumberFormatting::formatNumber(value), text) << value;
    // Counts follow the default locale's digit grouping, so the expected text is computed rather
    // than written out.
    EXPECT_EQ(NumberFormatting::formatCount(1234567), QLocale().toString(1234567));
}

TEST(ColumnInspector, WithoutStatisticsShowsThePromptAndPickerOnlyWithHeaders) {
    ColumnInspectorView view;
    QSignalSpy picked(&view, &ColumnInspectorView::selectColumnRequested);
    view.setState(std::nullopt, {"a", "b", "c"}, std::nullopt);
    EXPECT_TRUE(view.showsEmptyState());
    // The view is never shown in this test, so isVisible() would be false whatever the picker's
    // state. isVisibleTo() asks whether it would appear along with the view.
    EXPECT_TRUE(view.picker()->isVisibleTo(&view));
    EXPECT_EQ(view.picker()->count(), 3);
    EXPECT_EQ(view.picker()->currentIndex(), 0);  // no selection shows column 0
    EXPECT_EQ(picked.size(), 0);                  // setting the state asks for nothing

    view.setState(std::nullopt, {"a", "b", "c"}, 2);
    EXPECT_EQ(view.picker()->currentIndex(), 2);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex(). That keeps
    // setState() silent, while a pick is passed on as a request.
    emit view.picker()->activated(1);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 1);

    view.setState(std::nullopt, {}, std::nullopt);
    EXPECT_FALSE(view.picker()->isVisibleTo(&view));
    EXPECT_GE(view.minimumWidth(), 260);
    EXPECT_LE(view.maximumWidth(), 350);
    EXPECT_EQ(view.sizeHint().width(), 295);
}

TEST(ColumnInspector, PickerEndsALongColumnNameInAnEllipsis) {
    ColumnInspectorView view;
    const std::string longName = "shipment_destination_warehouse_identifier_and_dock_number";
    view.setState(std::nullopt, {"id", longName}, 0);
    // The width has to be fixed first, because what the picker can display depends on it. At this
    // width "id" fits and the long name doesn't.
    view.resize(view.sizeHint().width(), 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(ComboBoxElision::displayedText(view.picker()), "id");
    view.setState(std::nullopt, {"id", longName}, 1);
    const QString shown = ComboBoxElision::displayedText(view.picker());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its last character, the ellipsis, the shown text must be the beginning of the name,
    // which rules out cutting at the front or in the middle.
    EXPECT_TRUE(QString::fromStdString(longName).startsWith(shown.chopped(1)));
}

TEST(ColumnInspector, MixedIntegerColumnShowsItsFiguresAndSingleBin) {
    ShownInspector shown;
    ColumnStats stats = fivesColumn();
    stats.hasLeadingZeros = true;
    shown.show(stats);
    ColumnInspectorView& view = shown.view;
    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_EQ(view.headerBadge()->name(), "amount");
    EXPECT_EQ(view.headerBadge()->typeText(), "Int");
    EXPECT_TRUE(view.headerBadge()->showsZeroPreserved());
    EXPECT_EQ(view.metricTiles().at(3)->title(), "Total");
    EXPECT_EQ(shown.tileValues(), QStringList({"3", "25.0% (1)", "2", "4"}));
    EXPECT_EQ(view.completenessBar()->filledText(), "75.0% filled");

    const QList<QPair<QString, QString>> range = {{Localization::text("inspector.min"), "5"},
                                                  {Localization::text("inspector.max"), "5"},
                                                  {Localization::text("inspector.mean"), "5"},
                                                  {Localization::text("inspector.median"), "5"}};
    EXPECT_FALSE(view.rangeCard()->isHidden());
    // Both bounds read 5 although the text maximum is "x": numeric bounds take precedence where
    // the column has them.
    EXPECT_EQ(view.rangeCard()->rows(), range);

    HistogramChart* histogram = view.histogramChart();
    EXPECT_FALSE(histogram->isHidden());
    EXPECT_EQ(histogram->headerCountText(), "1 " + Localization::text("bins"));
    // The fullest bin stops 4 pixels short of the area's height. As the only bin it also takes the
    // whole width, with no gap to leave.
    EXPECT_EQ(histogram->barRect(0).height(), histogram->barArea().height() - 4);
    EXPECT_EQ(histogram->barRect(0).width(), histogram->barArea().width());

    moveMouse(histogram, histogram->barArea().center());
    EXPECT_EQ(histogram->hoveredBinID(), 0);
    ASSERT_TRUE(histogram->isTooltipShown());
    // Equal bounds collapse to a single "5" instead of a range. The share of all rows is added in
    // brackets because this column has an empty cell, which makes it differ from the first share.
    EXPECT_EQ(histogram->tooltip()->content().texts(),
              QStringList({"5", "2 " + Localization::text("rows"), "66.7%", "(50.0% all)"}));
    EXPECT_EQ(histogram->stackingOrder(), 30);
    // The tooltip is drawn above every card: it is the topmost sibling.
    EXPECT_EQ(histogram->parentWidget()->children().last(), histogram->tooltip());
    EXPECT_EQ(histogram->tooltip()->geometry().center().y() < histogram->geometry().top() + 20, true);

    TopValuesList* top = view.topValuesList();
    EXPECT_EQ(top->countText(0), "2 (66.7%)");
    EXPECT_EQ(top->countText(1), "1 (33.3%)");
    // Bars are scaled to the most frequent value, not to the number of rows. "x" occurs once and
    // "5" twice, so its bar is half of the row's width less 12.
    EXPECT_DOUBLE_EQ(top->barWidth(1), (top->rowRect(0).width() - 12) / 2);
    moveMouse(top, top->rowRect(1).center());
    EXPECT_EQ(top->hoveredTopValueID(), "x");
    EXPECT_EQ(top->tooltip()->content().texts(),
              QStringList({"#2", "x", "1 " + Localization::text("rows"), "33.3% non-null",
                           QString::fromUtf8("\u00B7 25.0% all")}));
    EXPECT_EQ(top->stackingOrder(), 35);
    leave(top);
    EXPECT_EQ(top->hoveredTopValueID(), std::nullopt);
    // A hovered card is raised so that its tooltip isn't covered by its neighbours; on leaving,
    // the list drops from 35 back to its resting order of 3.
    EXPECT_EQ(top->stackingOrder(), 3);
}

TEST(ColumnInspector, HistogramSlotsAreEqualPartsOfTheWidth) {
    ShownInspector shown;
    shown.show(oneToFour(), 1);
    HistogramChart* histogram = shown.view.histogramChart();
    const QRectF area = histogram->barArea();
    EXPECT_EQ(histogram->lowerAxisText(), "1");
    EXPECT_EQ(histogram->upperAxisText(), "4");
    EXPECT_DOUBLE_EQ(histogram->barRect(1).left() - histogram->barRect(0).right(), 3);

    // Hovering goes by equal slots, not by the drawn bars. Half a pixel before the first boundary
    // is still bin 0 and half a pixel after it is bin 1, so no dead strip lies between them
    // although the bars stand 3 pixels apart.
    const qreal slot = area.width() / 4;
    const std::pair<qreal, std::int64_t> positions[] = {
        {1, 0}, {slot - 0.5, 0}, {slot + 0.5, 1}, {3 * slot + 1, 3}, {area.width() - 0.5, 3}};
    for (const auto& [x, bin] : positions) {
        // The last position leaves the pointer in bin 3, and the tooltip check after the loop
        // relies on that.
        moveMouse(histogram, QPointF(area.left() + x, area.center().y()));
        EXPECT_EQ(histogram->hoveredBinID(), bin) << x;
    }
    // No nulls: the share of all rows is left out; distinct bounds are joined by an en dash.
    EXPECT_EQ(histogram->tooltip()->content().texts(),
              QStringList({QString::fromUtf8("3.25 \u2013 4"), "1 " + Localization::text("rows"), "25.0%"}));
    moveMouse(histogram, QPointF(area.center().x(), area.top() - 5));  // over the header: outside the area
    EXPECT_EQ(histogram->hoveredBinID(), std::nullopt);

    TopValuesList* top = shown.view.topValuesList();
    moveMouse(top, top->rowRect(0).center());
    EXPECT_EQ(top->tooltip()->content().texts().last(), "25.0% non-null");
}

TEST(ColumnInspector, AllEmptyAndZeroRowColumnsShowOnlyWhatTheyHave) {
    ShownInspector shown;
    shown.show(allEmpty(3), 2);
    ColumnInspectorView& view = shown.view;
    EXPECT_TRUE(view.rangeCard()->isHidden());
    EXPECT_TRUE(view.histogramChart()->isHidden());
    EXPECT_FALSE(view.topValuesList()->isHidden());
    CompletenessBar* bar = view.completenessBar();
    // segmentRect() returns an optional that is empty when the segment has no cells, so it must be
    // tested before it is dereferenced.
    EXPECT_FALSE(bar->segmentRect(CompletenessSegment::nonNull));
    ASSERT_TRUE(bar->segmentRect(CompletenessSegment::null));
    const QRectF nullSegment = *bar->segmentRect(CompletenessSegment::null);
    EXPECT_EQ(shown.tileValues(), QStringList({"0", "100.0% (3)", "0", "3"}));

    moveMouse(bar, nullSegment.center());
    EXPECT_EQ(bar->hoveredSegment(), CompletenessSegment::null);
    EXPECT_EQ(bar->tooltip()->content().texts(), QStringList({"Null / Empty", "3 (100.0%)"}));
    EXPECT_EQ(bar->stackingOrder(), 25);

    shown.show(allEmpty(0), 1);
    // The filled share can't be taken as 100 less the empty share: with no rows the latter is 0,
    // which would give 100 percent filled. The bar pointer from the first state is still used
    // here, so the view has to keep its cards when the state changes.
    EXPECT_EQ(bar->filledText(), "0.0% filled");
    EXPECT_FALSE(bar->segmentRect(CompletenessSegment::nonNull));
    EXPECT_FALSE(bar->segmentRect(CompletenessSegment::null));
    EXPECT_EQ(shown.tileValues(), QStringList({"0", "0.0% (0)", "0", "0"}));
}

TEST(ColumnInspector, CompletenessSegmentsKeepAVisibleMinimumAndFitTheBar) {
    ShownInspector shown;
    ColumnStats stats = allEmpty(1000);
    stats.nonNullCount = 1;
    stats.nullCount = 999;
    stats.nullPercentage = 99.9;
    shown.show(stats);
    CompletenessBar* bar = shown.view.completenessBar();
    const QRectF filled = *bar->segmentRect(CompletenessSegment::nonNull);
    const QRectF empty = *bar->segmentRect(CompletenessSegment::null);
    // One row in 1000 would be a fraction of a pixel wide in a panel of 295. The segment is
    // widened to 4 pixels so that it can be seen and hovered.
    EXPECT_EQ(filled.width(), 4);
    EXPECT_DOUBLE_EQ(empty.left(), filled.right() + 2);
    // The larger segment has to give up the room that the widened one and the 2 pixel gap take, or
    // it would run past the bar's inset of 10. The 0.001 absorbs floating-point error.
    EXPECT_LE(empty.right(), bar->width() - 10 + 0.001);

    moveMouse(bar, filled.center());
    EXPECT_EQ(bar->hoveredSegment(), CompletenessSegment::nonNull);
    EXPECT_EQ(bar->tooltip()->content().texts(), QStringList({Localization::text("inspector.non_null"), "1 (0.1%)"}));
    moveMouse(bar, QPointF(filled.right() + 1, filled.center().y()));  // the gap
    EXPECT_EQ(bar->hoveredSegment(), std::nullopt);
}

TEST(ColumnInspector, TextColumnShowsTextBoundsAndNoHistogram) {
    ShownInspector shown;
    ColumnStats stats;
    stats.columnName = "city";
    stats.totalRows = stats.nonNullCount = 2;
    stats.uniqueCount = 2;
    stats.minString = "Berlin";
    stats.maxString = "Zurich";
    // The numeric fields are left unset, so the card falls back to the text bounds and leaves out
    // the mean and median rows.
    shown.show(stats);
    EXPECT_EQ(shown.view.rangeCard()->rows(),
              (QList<QPair<QString, QString>>{{Localization::text("inspector.min"), "Berlin"},
                                              {Localization::text("inspector.max"), "Zurich"}}));
    EXPECT_TRUE(shown.view.histogramChart()->isHidden());
    EXPECT_EQ(shown.view.headerBadge()->typeText(), "String");
    EXPECT_FALSE(shown.view.headerBadge()->showsZeroPreserved());
}

TEST(ColumnInspector, HoverStatesClearOnColumnSwitchAndStayForNewRows) {
    ShownInspector shown;
    shown.show(fivesColumn(), 0);
    ColumnInspectorView& view = shown.view;
    HistogramChart* histogram = view.histogramChart();
    TopValuesList* top = view.topValuesList();
    CompletenessBar* bar = view.completenessBar();
    moveMouse(histogram, histogram->barArea().center());
    moveMouse(top, top->rowRect(0).center());
    moveMouse(bar, bar->segmentRect(CompletenessSegment::nonNull)->center());
    // All three cards are hovered at once, which a real pointer couldn't do. It works because no
    // leave events were sent, and it lets one state change test them together.
    ASSERT_TRUE(histogram->hoveredBinID() && top->hoveredTopValueID() && bar->hoveredSegment());

    // Same column, new rows: hover kept; a value that is gone shows no tooltip.
    ColumnStats filtered = fivesColumn();
    // This removes "5", the value being hovered. The list keeps the hovered value rather than a
    // row number, so the hover survives without moving on to "x", which is now in the first row.
    filtered.topValues.erase(filtered.topValues.begin());
    shown.show(filtered, 0);
    EXPECT_EQ(histogram->hoveredBinID(), 0);
    EXPECT_EQ(top->hoveredTopValueID(), "5");
    EXPECT_FALSE(top->isTooltipShown());
    EXPECT_TRUE(histogram->isTooltipShown());
    EXPECT_EQ(bar->hoveredSegment(), CompletenessSegment::nonNull);

    ColumnStats other = oneToFour();
    // The new column index clears the hover, even though bin 0 also exists in this column.
    shown.show(other, 1);
    EXPECT_EQ(histogram->hoveredBinID(), std::nullopt);
    EXPECT_EQ(top->hoveredTopValueID(), std::nullopt);
    EXPECT_EQ(bar->hoveredSegment(), std::nullopt);
    EXPECT_FALSE(histogram->tooltip()->isVisible());  // gone at once, no fade
    EXPECT_FALSE(bar->tooltip()->isVisible());
}

TEST(ColumnInspector, ZeroPreservedMarkIsNeverCutAndWrapsWhenThePanelIsNarrow) {
    ColumnStats stats = fivesColumn();
    stats.detectedType = ColumnType::idLeadingZero;
    stats.hasLeadingZeros = true;
    InspectorHeaderBadge badge(nullptr);
    badge.setStats(stats);
    // The mark's text is measured separately in the font expected for it, so a rectangle too
    // narrow for the translated text would fail the comparison below.
    const qreal markWidth = QFontMetricsF(Palette::caption2Font(QFont::Medium))
                                .horizontalAdvance(Localization::text("inspector.zero_preserved"));
    // At the panel's usual width (295 less the card insets) and at its widest and narrowest.
    for (int width : {267, 322, 232}) {
        SCOPED_TRACE(width);
        const QRectF mark = badge.zeroPreservedRect(width);
        EXPECT_GE(mark.width(), markWidth);  // room for the whole text
        EXPECT_LE(mark.right(), width);      // and inside the panel
        EXPECT_LE(mark.bottom(), badge.heightForWidth(width));
    }
    // Beside the capsule when there is room, below it when there is not.
    const QRectF wide = badge.zeroPreservedRect(600);
    const QRectF narrow = badge.zeroPreservedRect(232);
    EXPECT_GT(wide.left(), 0);
    // A left edge of 0 means the mark has moved to a line of its own, starting at the badge's edge
    // instead of after the capsule.
    EXPECT_EQ(narrow.left(), 0);
    EXPECT_GT(narrow.top(), wide.top());
    // The extra line makes the badge taller at the narrow width, so a layout has to ask for its
    // height by width or the mark would be cut off.
    EXPECT_GT(badge.heightForWidth(232), badge.heightForWidth(600));
}
