// The table workspace: a QTableView over RowTableModel plus the controller that decides when rows
// reload, turns clicks into selection and sort requests and copies cells and rows.
#include "app/table/TableWorkspaceView.h"

#include <QClipboard>
#include <algorithm>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QHBoxLayout>

#include "ui/Localization.h"
#include "app/table/RowTableModel.h"
#include "app/table/TableCellDelegate.h"
#include "app/table/TableHeaderView.h"
#include "app/table/TableRowWindow.h"
#include "engine/operations/RowFormatting.h"

namespace {
constexpr int rowHeight = 24;
constexpr int rowNumberWidth = 64;
constexpr int rowNumberMinWidth = 48;
constexpr int rowNumberMaxWidth = 120;
constexpr int dataMinWidth = 70;
constexpr int dataMaxWidth = 800;

void copyToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
}  // namespace

struct TableWorkspaceView::Private {
    QTableView* table = nullptr;                         // the view; owned by the widget
    RowTableModel* model = nullptr;                      // the rows; owned by the widget
    TableRowWindow* rowWindow = nullptr;                 // scrolling over lists longer than the model's window
    std::weak_ptr<const TabularDataset> currentDataset;  // dataset the columns were built for
    std::int64_t displayedRowCount = -1;                 // rows at the last reload; -1 forces the first
    std::optional<int> sortColumn;                       // sort column at the last reload
    bool sortAscending = true;                           // sort direction at the last reload
    std::optional<std::int64_t> firstRowSample;          // first displayed row at the last reload
    std::optional<std::uint64_t> rowsVersion;            // the window's row-list counter at the last reload
    int reloads = 0;                                     // reload count, for tests

    // The dataset column of model column `column`, or nothing for the row-number column.
    std::optional<int> dataColumnOf(int column) const {
        if (column < 0 || column >= model->columnCount()) return std::nullopt;
        const QString identifier =
            model->headerData(column, Qt::Horizontal, RowTableModel::ColumnIdentifierRole).toString();
        if (identifier == RowTableModel::rowNumberColumnID) return std::nullopt;
        return RowTableModel::datasetColumn(identifier);
    }

    // Rebuilds the column widths for a newly installed dataset; widths come from headers only.
    void configureColumns() {
        QHeaderView* header = table->horizontalHeader();
        header->resizeSection(0, rowNumberWidth);
        for (int column = 1; column < model->columnCount(); ++column) {
            const QString name =
                model->dataset()
                    ? QString::fromStdString(model->dataset()->headers[static_cast<std::size_t>(column - 1)])
                    : QString();
            header->resizeSection(column, RowTableModel::initialWidth(name));
        }
    }

    // Keeps a user resize within the column's own limits (the header knows only one range).
    void clampSection(int column, int size) {
        const int low = column == 0 ? rowNumberMinWidth : dataMinWidth;
        const int high = column == 0 ? rowNumberMaxWidth : dataMaxWidth;
        const int clamped = std::clamp(size, low, high);
        if (clamped != size) table->horizontalHeader()->resizeSection(column, clamped);
    }

    // Where a menu opened from the keyboard belongs: the current cell, or the first row.
    QPoint keyboardMenuPosition() const {
        QModelIndex current = table->currentIndex();
        if (!current.isValid()) current = model->index(0, 0);
        const QRect cell = table->visualRect(current);
        return cell.isValid() ? cell.center() : QPoint(0, 0);
    }

    void copyCell(int row, int column) {
        if (!model->datasetRow(row) || !dataColumnOf(column)) return;
        copyToClipboard(model->cellText(row, column));
    }

    // Copies dataset row shown at `row` in the form `format` gives.
    template <typename Format>
    void copyRow(int row, Format format) {
        const auto index = model->datasetRow(row);
        if (!index || !model->dataset()) return;
        copyToClipboard(QString::fromStdString(format(*model->dataset(), *index)));
    }
};

TableWorkspaceView::TableWorkspaceView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->model = new RowTableModel(this);
    d->table = new QTableView(this);
    d->table->setHorizontalHeader(new TableHeaderView(d->table));
    d->table->setModel(d->model);
    d->table->setItemDelegate(new TableCellDelegate(d->table));
    auto* rowBar = new QScrollBar(Qt::Vertical, this);
    rowBar->setObjectName(QStringLiteral("tableRowScrollBar"));
    layout->addWidget(d->table);
    layout->addWidget(rowBar);
    d->rowWindow = new TableRowWindow(d->table, d->model, rowBar, rowHeight);

    QTableView* table = d->table;
    table->setFrameShape(QFrame::NoFrame);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setAlternatingRowColors(true);
    table->setShowGrid(true);
    table->setGridStyle(Qt::SolidLine);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setCornerButtonEnabled(false);
    table->setSortingEnabled(false);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Arrow keys move between cells; Tab moves on to the next part of the window.
    table->setTabKeyNavigation(false);

    QHeaderView* rows = table->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* columns = table->horizontalHeader();
    columns->setSectionsMovable(true);
    columns->setFirstSectionMovable(false);  // the row-number column stays first
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setCascadingSectionResizes(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setMinimumSectionSize(rowNumberMinWidth);
    columns->setMaximumSectionSize(dataMaxWidth);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setTextElideMode(Qt::ElideRight);

    connect(columns, &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { d->clampSection(column, size); });
    connect(columns, &QHeaderView::sectionClicked, this, [this](int column) {
        const auto dataColumn = d->dataColumnOf(column);
        if (!dataColumn) return;
        emit selectColumnRequested(*dataColumn);
        emit sortColumnRequested(*dataColumn);
    });
    connect(table, &QWidget::customContextMenuRequested, this, &TableWorkspaceView::openContextMenu);
    columns->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(columns, &QWidget::customContextMenuRequested, this, [this, columns](const QPoint& position) {
        const auto dataColumn = d->dataColumnOf(columns->logicalIndexAt(position));
        if (!dataColumn) return;
        QMenu menu(columns);
        menu.setObjectName(QStringLiteral("headerContextMenu"));
        QAction* filter = menu.addAction(Localization::text("header.filter"), this,
                                         [this, dataColumn] { emit filterDialogRequested(*dataColumn); });
        filter->setObjectName(QStringLiteral("filterColumnAction"));
        menu.exec(columns->mapToGlobal(position));
    });
    // From the keyboard the menu opens on the current cell: the Menu key, and Shift+F10.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] { openContextMenu(d->keyboardMenuPosition()); });
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
}

TableWorkspaceView::~TableWorkspaceView() = default;

QTableView* TableWorkspaceView::tableView() const { return d->table; }
RowTableModel* TableWorkspaceView::model() const { return d->model; }
int TableWorkspaceView::reloadCount() const { return d->reloads; }
QScrollBar* TableWorkspaceView::rowScrollBar() const { return d->rowWindow->activeBar(); }

void TableWorkspaceView::setWindowLimitForTesting(int rows) {
    d->model->setWindowLimit(rows);
    d->rowWindow->rowsChanged();
}

void TableWorkspaceView::setState(DatasetPtr dataset, RowSelection displayedRows, std::uint64_t displayedRowsVersion,
                                  std::optional<int> selectedColumn, std::optional<int> sortColumn,
                                  bool sortAscending) {
    const bool sameDataset = dataset && d->currentDataset.lock() == dataset;
    const std::int64_t count = displayedRows.size();
    const std::optional<std::int64_t> firstRow =
        count > 0 ? std::optional<std::int64_t>(displayedRows[0]) : std::nullopt;
    const bool rowsChanged = count != d->displayedRowCount || sortColumn != d->sortColumn ||
                             sortAscending != d->sortAscending || firstRow != d->firstRowSample ||
                             displayedRowsVersion != d->rowsVersion;

    if (!sameDataset) {
        d->currentDataset = dataset;
        d->model->resetContents(std::move(dataset), std::move(displayedRows));
        d->configureColumns();
        d->rowWindow->rowsChanged();
        // A new file starts at its first row and first column, whatever was shown before.
        d->rowWindow->setScrollPosition(0);
        d->table->verticalScrollBar()->setValue(0);
        d->table->horizontalScrollBar()->setValue(0);
    } else if (rowsChanged) {
        // Keep the scroll offset across the reload, as far as the new list reaches. The rows under
        // the selection and the current cell are others now: both go, as with a new file.
        const std::int64_t offset = d->rowWindow->scrollPosition();
        d->table->selectionModel()->clear();
        d->model->setRows(std::move(displayedRows), true);
        d->rowWindow->rowsChanged();
        d->rowWindow->setScrollPosition(offset);
    } else {
        d->model->setRows(std::move(displayedRows), false);
    }
    d->model->updateHeaderTitles(selectedColumn, sortColumn, sortAscending);
    d->table->horizontalHeader()->setSortIndicator(sortColumn ? *sortColumn + 1 : -1,
                                                   sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);

    if (!sameDataset || rowsChanged) {
        d->displayedRowCount = count;
        d->sortColumn = sortColumn;
        d->sortAscending = sortAscending;
        d->firstRowSample = firstRow;
        d->rowsVersion = displayedRowsVersion;
        ++d->reloads;
    }
}

void TableWorkspaceView::openContextMenu(const QPoint& viewportPosition) {
    QMenu menu(d->table);
    menu.setObjectName(QStringLiteral("tableContextMenu"));
    populateContextMenu(&menu, viewportPosition);
    if (!menu.isEmpty()) menu.exec(d->table->viewport()->mapToGlobal(viewportPosition));
}

void TableWorkspaceView::populateContextMenu(QMenu* menu, const QPoint& viewportPosition) {
    menu->clear();
    const int row = d->table->rowAt(viewportPosition.y());
    const int column = d->table->columnAt(viewportPosition.x());
    if (!d->model->datasetRow(row)) return;

    menu->addAction(Localization::text("context.copy_cell"), this, [this, row, column] { d->copyCell(row, column); });
    menu->addSeparator();
    menu->addAction(Localization::text("context.copy_row_csv"), this, [this, row] {
        d->copyRow(row,
                   [](const TabularDataset& dataset, std::int64_t index) { return formatRowAsCSV(dataset, index); });
    });
    menu->addAction(Localization::text("context.copy_row_markdown"), this, [this, row] {
        d->copyRow(
            row, [](const TabularDataset& dataset, std::int64_t index) { return formatRowAsMarkdown(dataset, index); });
    });
    menu->addAction(Localization::text("context.copy_row_json"), this, [this, row] {
        d->copyRow(row,
                   [](const TabularDataset& dataset, std::int64_t index) { return formatRowAsJSON(dataset, index); });
    });

    // Sorting by the clicked column, as a header click does: the keyboard's way to sort.
    const auto dataColumn = d->dataColumnOf(column);
    if (!dataColumn) return;
    const std::string value = d->model->cellText(row, column).toStdString();
    menu->addSeparator();
    QAction* only = menu->addAction(Localization::text("context.filter_to_value"), this, [this, dataColumn, value] {
        emit filterRequested(ColumnFilter{*dataColumn, FilterOperator::equals, value, {}, {}});
    });
    only->setObjectName(QStringLiteral("filterToValueAction"));
    QAction* exclude = menu->addAction(Localization::text("context.exclude_value"), this, [this, dataColumn, value] {
        emit filterRequested(ColumnFilter{*dataColumn, FilterOperator::notEquals, value, {}, {}});
    });
    exclude->setObjectName(QStringLiteral("excludeValueAction"));
    const QHeaderView* header = d->table->horizontalHeader();
    const bool nextDescending =
        header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder;
    const QString name = d->model->headerData(column, Qt::Horizontal, RowTableModel::HeaderNameRole).toString();
    menu->addSeparator();
    QAction* sort = menu->addAction(
        Localization::format(nextDescending ? "context.sort_descending" : "context.sort_ascending", {name}), this,
        [this, dataColumn] {
            emit selectColumnRequested(*dataColumn);
            emit sortColumnRequested(*dataColumn);
        });
    sort->setObjectName(QStringLiteral("sortByColumnAction"));
}

bool TableWorkspaceView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == d->table && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        openContextMenu(d->keyboardMenuPosition());
        return true;
    }
    // A left click anywhere in the body, even below the last row, selects the column under it.
    if (watched == d->table->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const auto dataColumn = d->dataColumnOf(d->table->columnAt(mouse->position().toPoint().x()));
            if (dataColumn) emit selectColumnRequested(*dataColumn);
        }
    }
    return QWidget::eventFilter(watched, event);
}
