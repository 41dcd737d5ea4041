// The frozen-columns overlay: a second view over the table's model, kept in step with it.
#include "app/table/FrozenColumns.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <utility>

#include "app/table/TableHeaderView.h"
#include "ui/Palette.h"

namespace {
// Whether `logical` shows: not hidden, and not on its way there (size 0).
bool isShown(const QHeaderView* header, int logical) {
    return !header->isSectionHidden(logical) && header->sectionSize(logical) > 0;
}
}  // namespace

FrozenColumns::FrozenColumns(QTableView* table, int rowHeight) : QObject(table), table_(table), rowHeight_(rowHeight) {
    QHeaderView* header = table_->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this](int, int, int newSize) {
        refresh();
        // A section being hidden announces its size of 0 before the header counts it as hidden,
        // and sends nothing after: look again once the hiding is done.
        if (newSize == 0) QMetaObject::invokeMethod(this, &FrozenColumns::refresh, Qt::QueuedConnection);
    });
    connect(header, &QHeaderView::sectionMoved, this, [this] { refresh(); });
    connect(header, &QHeaderView::geometriesChanged, this, &FrozenColumns::placeOverlay);
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, &FrozenColumns::followTableScroll);
    connect(table_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &FrozenColumns::followTableScroll);
    table_->installEventFilter(this);
}

int FrozenColumns::shownColumnsThrough(int logicalIndex) const {
    const QHeaderView* header = table_->horizontalHeader();
    const int last = header->visualIndex(logicalIndex);
    int shown = 0;
    for (int visual = 0; visual <= last && visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical != 0 && isShown(header, logical)) ++shown;
    }
    return shown;
}

void FrozenColumns::setCount(int count) {
    count_ = std::max(count, 0);
    refresh();
}

bool FrozenColumns::isFrozen(int logicalIndex) const {
    return overlay_ && logicalIndex >= 0 && logicalIndex < overlay_->horizontalHeader()->count() &&
           !overlay_->horizontalHeader()->isSectionHidden(logicalIndex);
}

void FrozenColumns::refresh() {
    if (syncing_) return;
    const QHeaderView* header = table_->horizontalHeader();
    count_ = std::min(count_, header->count() > 0 ? shownColumnsThrough(header->logicalIndex(header->count() - 1)) : 0);
    if (count_ == 0) {
        destroyOverlay();
        return;
    }
    if (!overlay_) createOverlay();
    const bool wasSyncing = std::exchange(syncing_, true);
    QHeaderView* frozen = overlay_->horizontalHeader();
    // The table's order, then its first `count_` shown data columns and the row numbers, at the
    // table's widths.
    for (int visual = 0; visual < header->count() && visual < frozen->count(); ++visual) {
        const int from = frozen->visualIndex(header->logicalIndex(visual));
        if (from != visual) frozen->moveSection(from, visual);
    }
    int taken = 0;
    int width = 0;
    for (int visual = 0; visual < header->count() && visual < frozen->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const bool shown = isShown(header, logical) && (logical == 0 || taken < count_);
        if (shown && logical != 0) ++taken;
        if (frozen->isSectionHidden(logical) == shown) frozen->setSectionHidden(logical, !shown);
        if (!shown) continue;
        if (frozen->sectionSize(logical) != header->sectionSize(logical))
            frozen->resizeSection(logical, header->sectionSize(logical));
        width += header->sectionSize(logical);
    }
    width_ = width;
    // The sort marks: the header's own indicator and, with several keys, their numbers.
    frozen->setSortIndicator(header->sortIndicatorSection(), header->sortIndicatorOrder());
    if (auto* keys = qobject_cast<const TableHeaderView*>(header))
        static_cast<TableHeaderView*>(frozen)->setSortKeys(keys->sortKeys());
    syncing_ = wasSyncing;
    placeOverlay();
    followTableScroll();
}

void FrozenColumns::createOverlay() {
    auto* overlay = new QTableView(table_);
    overlay->setObjectName(QStringLiteral("frozenTableView"));
    overlay->setHorizontalHeader(new TableHeaderView(overlay));
    overlay->setModel(table_->model());
    // One selection for both views: the model's first selection model goes.
    QItemSelectionModel* own = overlay->selectionModel();
    overlay->setSelectionModel(table_->selectionModel());
    delete own;
    overlay->setItemDelegate(table_->itemDelegate());
    // The keyboard stays with the table; the overlay only shows and takes clicks.
    overlay->setFocusPolicy(Qt::NoFocus);
    overlay->setFrameShape(QFrame::NoFrame);
    overlay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    overlay->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    overlay->setAlternatingRowColors(table_->alternatingRowColors());
    overlay->setShowGrid(table_->showGrid());
    overlay->setGridStyle(table_->gridStyle());
    overlay->setSelectionBehavior(table_->selectionBehavior());
    overlay->setSelectionMode(table_->selectionMode());
    overlay->setEditTriggers(QAbstractItemView::NoEditTriggers);
    overlay->setWordWrap(false);
    overlay->setTextElideMode(table_->textElideMode());
    overlay->setCornerButtonEnabled(false);
    overlay->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* rows = overlay->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(rowHeight_);
    rows->setDefaultSectionSize(rowHeight_);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    const QHeaderView* tableColumns = table_->horizontalHeader();
    QHeaderView* columns = overlay->horizontalHeader();
    columns->setSectionsMovable(false);  // the order is the table's; moves happen there
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setMinimumSectionSize(tableColumns->minimumSectionSize());
    columns->setMaximumSectionSize(tableColumns->maximumSectionSize());
    columns->setDefaultAlignment(tableColumns->defaultAlignment());
    columns->setTextElideMode(tableColumns->textElideMode());
    columns->setResizeContentsPrecision(0);
    connect(columns, &QHeaderView::sectionResized, this,
            [this](int logicalIndex, int, int newSize) { followOverlayResize(logicalIndex, newSize); });
    connect(overlay->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_) table_->verticalScrollBar()->setValue(value);
    });

    auto* divider = new QFrame(table_);
    divider->setObjectName(QStringLiteral("frozenColumnsDivider"));
    divider->setAutoFillBackground(true);
    QPalette colours = divider->palette();
    colours.setColor(QPalette::Window, Palette::separator());
    divider->setPalette(colours);

    overlay_ = overlay;
    divider_ = divider;
    table_->viewport()->stackUnder(overlay);
    overlay->show();
    divider->show();
    emit overlayCreated(overlay);
}

void FrozenColumns::destroyOverlay() {
    width_ = 0;
    if (overlay_) {
        overlay_->hide();
        // The selection model is the table's: the overlay must not take it down with it.
        overlay_->setModel(nullptr);
        overlay_->deleteLater();
    }
    if (divider_) divider_->deleteLater();
    overlay_ = nullptr;
    divider_ = nullptr;
}

void FrozenColumns::placeOverlay() {
    if (!overlay_) return;
    const int frame = table_->frameWidth();
    const int left = frame + (table_->verticalHeader()->isVisible() ? table_->verticalHeader()->width() : 0);
    const int height = table_->horizontalHeader()->height() + table_->viewport()->height();
    const int width = std::min(width_, table_->viewport()->width());
    overlay_->setGeometry(left, frame, width, height);
    divider_->setGeometry(left + width, frame, 1, height);
    divider_->raise();
}

void FrozenColumns::followTableScroll() {
    if (!overlay_ || syncing_) return;
    QScrollBar* tableBar = table_->verticalScrollBar();
    QScrollBar* overlayBar = overlay_->verticalScrollBar();
    const bool wasSyncing = std::exchange(syncing_, true);
    // The overlay lays its rows out later by default; its range must be the table's now.
    if (overlayBar->maximum() != tableBar->maximum()) overlay_->doItemsLayout();
    overlayBar->setValue(tableBar->value());
    syncing_ = wasSyncing;
}

void FrozenColumns::followOverlayResize(int logicalIndex, int newSize) {
    // A frozen column resized from the overlay's header: the table's column follows, and with
    // it the overlay's width.
    if (syncing_ || newSize <= 0) return;
    table_->horizontalHeader()->resizeSection(logicalIndex, newSize);
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeOverlay();
    return QObject::eventFilter(watched, event);
}
