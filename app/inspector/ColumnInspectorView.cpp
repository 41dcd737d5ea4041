// The column inspector panel: title, column picker, and either the select prompt or the scrolling
// stack of cards for the selected column's statistics. The panel computes nothing; it shows the
// statistics the window hands it and keeps only the hover state of its three tooltips.
#include "app/inspector/ColumnInspectorView.h"

#include <QLocale>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/inspector/ComboBoxElision.h"
#include "app/inspector/CompletenessBar.h"
#include "app/inspector/HistogramChart.h"
#include "app/inspector/InspectorHeaderBadge.h"
#include "app/inspector/InspectorMetricTile.h"
#include "app/inspector/InspectorRangeCard.h"
#include "ui/BusyIndicator.h"
#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"
#include "ui/SymbolIcon.h"
#include "app/inspector/TopValuesList.h"

namespace {
// Builds the panel's widgets once in the constructor and afterwards only refills, shows or hides
// them. Data comes in through setState, which fills the picker, decides whether hover states
// survive, and switches the stack between the prompt and the cards. Clicks go out as signals: a
// picker choice requests another column, while a top value or histogram bar requests a filter on
// the column remembered in shownColumn. The panel applies no filter itself; whoever receives the
// signal has to call setState with the new statistics.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Which column a set of statistics belongs to, as far as the panel can tell.
struct ShownColumn {
    std::optional<int> selected;  // the window's selected column
    std::string name;             // the statistics' column name
    ColumnType type;              // the statistics' type

    // Compares all three fields, so two columns with the same header still differ by their index,
    // and a changed type counts as another column.
    bool operator==(const ShownColumn&) const = default;
};
}  // namespace

// The widgets belong to their Qt parents, so these plain pointers delete nothing. The build
// functions run once from the constructor and fill the pointers that the other functions use
// without a null check.
struct ColumnInspectorView::Private {
    QWidget* pickerRow = nullptr;            // holds the picker, hidden without headers
    QComboBox* picker = nullptr;             // one entry per header
    BusyIndicator* busy = nullptr;           // turns while statistics are being computed
    std::vector<std::string> pickerHeaders;  // the headers the picker was filled with
    QStackedWidget* stack = nullptr;         // empty state or cards
    QWidget* emptyState = nullptr;           // the select prompt
    QScrollArea* scroll = nullptr;           // scrolls the cards
    InspectorHeaderBadge* headerBadge = nullptr;
    QList<InspectorMetricTile*> tiles;  // non-null, null %, unique, total
    CompletenessBar* completeness = nullptr;
    InspectorRangeCard* range = nullptr;
    HistogramChart* histogram = nullptr;
    TopValuesList* topValues = nullptr;
    std::optional<ShownColumn> shownColumn;  // the column the hover states belong to
    ColumnInspectorView* view = nullptr;     // the panel, which emits the filter requests

    QWidget* buildEmptyState(QWidget* parent) {
        auto* widget = new QWidget(parent);
        auto* layout = new QVBoxLayout(widget);
        layout->setSpacing(10);
        layout->setContentsMargins(18, 0, 18, 0);
        // Equal stretches above and below keep the icon and the prompt in the middle of the
        // height.
        layout->addStretch(1);
        auto* icon = new QLabel(widget);
        icon->setPixmap(SymbolIcon::icon("chart.bar.doc.horizontal").pixmap(30, 30));
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);
        auto* prompt = new QLabel(Localization::text("inspector.select_prompt"), widget);
        prompt->setFont(Palette::calloutFont());
        prompt->setWordWrap(true);
        prompt->setAlignment(Qt::AlignCenter);
        setTextColour(prompt, Palette::secondaryText());
        layout->addWidget(prompt);
        layout->addStretch(1);
        return widget;
    }

    // Creates all cards and connects their clicks. It needs view to be set already, and it has to
    // run before showStats or clearHover, which use the cards it stores.
    QScrollArea* buildCards(QWidget* parent) {
        auto* area = new QScrollArea(parent);
        area->setFrameShape(QFrame::NoFrame);
        // The cards follow the viewport's width, which goes with the horizontal scroll bar being
        // switched off; only the height scrolls.
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto* cards = new QWidget(area);
        cards->setAutoFillBackground(false);
        auto* layout = new QVBoxLayout(cards);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->setSpacing(14);

        headerBadge = new InspectorHeaderBadge(cards);
        layout->addWidget(headerBadge);

        auto* grid = new QGridLayout;
        grid->setSpacing(8);
        // The order of the titles is tied to the indexes in showStats: a tile moved here has to
        // move there too.
        const QString titles[] = {Localization::text("inspector.non_null"), Localization::text("inspector.null_pct"),
                                  Localization::text("inspector.unique"), QStringLiteral("Total")};
        for (int i = 0; i < 4; ++i) {
            tiles.append(new InspectorMetricTile(titles[i], cards));
            // Two tiles to a row: i = 2 gives row 1, column 0, and i = 3 gives row 1, column 1.
            grid->addWidget(tiles.back(), i / 2, i % 2);
        }
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);

        completeness = new CompletenessBar(cards);
        range = new InspectorRangeCard(cards);
        histogram = new HistogramChart(cards);
        topValues = new TopValuesList(cards);
        // The panel is the connection's context, so the connection ends with it. A filter needs a
        // column index, so a click is dropped while no statistics are shown or they came without a
        // selected column.
        QObject::connect(topValues, &TopValuesList::valueClicked, view, [this](const QString& value, bool exclude) {
            if (!shownColumn || !shownColumn->selected) return;
            emit view->filterRequested({ColumnFilter{*shownColumn->selected,
                                                     exclude ? FilterOperator::notEquals : FilterOperator::equals,
                                                     value.toStdString(),
                                                     {},
                                                     {}}});
        });
        QObject::connect(histogram, &HistogramChart::binClicked, view, [this](const HistogramBin& bin, bool exclude) {
            if (!shownColumn || !shownColumn->selected) return;
            const std::int64_t column = *shownColumn->selected;
            // The shortest text that reads back as the same number, so the chip shows 4.241666666666667.
            const auto text = [](double bound) {
                return QString::number(bound, 'g', QLocale::FloatingPointShortest).toStdString();
            };
            // One chip for the bin's range: it holds its lower bound and, but for the last, not
            // its upper one. Excluded, the empty and non-numeric cells stay.
            const std::string upper = (bin.isUpperInclusive ? "" : "<") + text(bin.upperBound);
            emit view->filterRequested({ColumnFilter{column,
                                                     exclude ? FilterOperator::notBetween : FilterOperator::between,
                                                     text(bin.lowerBound),
                                                     upper,
                                                     {}}});
        });
        for (QWidget* card : std::initializer_list<QWidget*>{completeness, range, histogram, topValues})
            layout->addWidget(card);
        // Takes up the spare height, so the cards stay at the top when they are shorter than the
        // viewport.
        layout->addStretch(1);
        area->setWidget(cards);
        area->viewport()->setAutoFillBackground(false);
        return area;
    }

    void fillPicker(const std::vector<std::string>& headers, std::optional<int> selected) {
        // Blocks the picker's signals until the function returns, so clearing, refilling and
        // selecting here do not reach listeners as changes.
        const QSignalBlocker blocker(picker);
        // The entries are rebuilt only when the headers differ; new statistics for the same table
        // just move the current index.
        if (headers != pickerHeaders) {
            picker->clear();
            for (std::size_t i = 0; i < headers.size(); ++i) {
                // The column's index travels as the entry's data, which the activated handler in
                // the constructor reads back.
                picker->addItem(QString::fromStdString(headers[i]), static_cast<int>(i));
            }
            pickerHeaders = headers;
        }
        pickerRow->setVisible(!headers.empty());
        // No selection falls back to entry 0. An index outside the entries, such as 7 with five
        // headers, becomes -1, which leaves the picker without a current entry.
        const int index = selected.value_or(0);
        picker->setCurrentIndex(index >= 0 && index < picker->count() ? index : -1);
    }

    void clearHover() {
        completeness->clearHover();
        histogram->clearHover();
        topValues->clearHover();
    }

    // Hands the same statistics to every card, including those then hidden, so a card that shows
    // again later holds no values from an earlier column.
    void showStats(const ColumnStats& stats) {
        headerBadge->setStats(stats);
        tiles[0]->setValue(NumberFormatting::formatCount(stats.nonNullCount));
        // The doubled %% prints one percent sign: 12.5 with a count of 3 reads "12.5% (3)". The
        // cast makes the argument match %lld whatever integer type the count has.
        tiles[1]->setValue(
            QString::asprintf("%.1f%% (%lld)", stats.nullPercentage, static_cast<long long>(stats.nullCount)));
        tiles[2]->setValue(NumberFormatting::formatCount(stats.uniqueCount));
        tiles[3]->setValue(NumberFormatting::formatCount(stats.totalRows));
        completeness->setStats(stats);
        range->setStats(stats);
        range->setVisible(InspectorRangeCard::appliesTo(stats));
        histogram->setStats(stats);
        histogram->setVisible(!stats.histogramBins.empty());
        topValues->setStats(stats);
    }
};

ColumnInspectorView::ColumnInspectorView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    // Has to come before buildCards, which uses this pointer as the context of its connections;
    // connect refuses a null one.
    d->view = this;
    setMinimumWidth(260);
    setMaximumWidth(350);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(background);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(14, 12, 14, 12);
    titleRow->setSpacing(6);
    auto* titleIcon = new QLabel(this);
    titleIcon->setPixmap(SymbolIcon::icon("chart.bar.xaxis").pixmap(16, 16));
    auto* title = new QLabel(Localization::text("inspector.title"), this);
    title->setFont(Palette::headlineFont());
    titleRow->addWidget(titleIcon);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    d->busy = new BusyIndicator(14, this);
    d->busy->setObjectName(QStringLiteral("inspectorBusy"));
    d->busy->setToolTip(QStringLiteral("Profiling the column…"));
    titleRow->addWidget(d->busy);
    layout->addLayout(titleRow);

    d->pickerRow = new QWidget(this);
    auto* pickerLayout = new QHBoxLayout(d->pickerRow);
    pickerLayout->setContentsMargins(14, 0, 14, 10);
    d->picker = new QComboBox(d->pickerRow);
    ComboBoxElision::install(d->picker);  // a long header ends in an ellipsis
    d->picker->setAccessibleName(QStringLiteral("Column"));
    d->picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    d->picker->setMinimumContentsLength(8);
    pickerLayout->addWidget(d->picker);
    // Stays hidden until fillPicker receives headers.
    d->pickerRow->hide();
    layout->addWidget(d->pickerRow);
    // activated fires for a choice by the user and not for setCurrentIndex, so a selection set
    // through setState does not come back as a request.
    connect(d->picker, &QComboBox::activated, this, [this](int index) {
        const QVariant column = d->picker->itemData(index);
        if (column.isValid()) emit selectColumnRequested(column.toInt());
    });

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    setTextColour(divider, Palette::separator());
    layout->addWidget(divider);

    d->stack = new QStackedWidget(this);
    d->emptyState = d->buildEmptyState(d->stack);
    d->scroll = d->buildCards(d->stack);
    // A stacked widget makes its first page current, so the prompt shows until statistics arrive.
    d->stack->addWidget(d->emptyState);
    d->stack->addWidget(d->scroll);
    // The stretch factor gives the stack all the height that the title, picker and divider leave.
    layout->addWidget(d->stack, 1);
}

ColumnInspectorView::~ColumnInspectorView() = default;

// Replaces the whole displayed state in one call. The picker is filled even without statistics, so
// a column can be chosen while the prompt shows.
void ColumnInspectorView::setState(const std::optional<ColumnStats>& stats, const std::vector<std::string>& headers,
                                   std::optional<int> selectedColumn) {
    d->fillPicker(headers, selectedColumn);

    // Hover states belong to one column: another column drops them at once, new statistics of
    // the same column (after a new filter, say) keep them.
    std::optional<ShownColumn> shown;
    // Without statistics this stays empty and so differs from any remembered column: going back to
    // the prompt clears the hover states, and the click handlers then drop their requests.
    if (stats) shown = ShownColumn{selectedColumn, stats->columnName, stats->detectedType};
    if (shown != d->shownColumn) d->clearHover();
    d->shownColumn = shown;

    if (!stats) {
        d->stack->setCurrentWidget(d->emptyState);
        return;
    }
    // Filled before the stack switches, so the cards do not come up with the values of the column
    // before.
    d->showStats(*stats);
    d->stack->setCurrentWidget(d->scroll);
}

void ColumnInspectorView::setBusy(bool busy) { d->busy->setBusy(busy); }

BusyIndicator* ColumnInspectorView::busyIndicator() const { return d->busy; }

bool ColumnInspectorView::showsEmptyState() const { return d->stack->currentWidget() == d->emptyState; }
QComboBox* ColumnInspectorView::picker() const { return d->picker; }
InspectorHeaderBadge* ColumnInspectorView::headerBadge() const { return d->headerBadge; }
QList<InspectorMetricTile*> ColumnInspectorView::metricTiles() const { return d->tiles; }
CompletenessBar* ColumnInspectorView::completenessBar() const { return d->completeness; }
InspectorRangeCard* ColumnInspectorView::rangeCard() const { return d->range; }
HistogramChart* ColumnInspectorView::histogramChart() const { return d->histogram; }
TopValuesList* ColumnInspectorView::topValuesList() const { return d->topValues; }

// The preferred width lies between the limits of 260 and 350 set in the constructor; the height is
// left to the layout.
QSize ColumnInspectorView::sizeHint() const { return {295, QWidget::sizeHint().height()}; }
