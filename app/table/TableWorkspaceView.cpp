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
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <map>

#include "ui/Localization.h"
#include "app/table/ColumnChooser.h"
#include "app/table/GoToRowDialog.h"
#include "app/table/RecordView.h"
#include "app/table/RowTableModel.h"
#include "app/table/CellMatchHighlighter.h"
#include "app/table/FrozenColumns.h"
#include "app/table/TableCellDelegate.h"
#include "app/table/TableHeaderView.h"
#include "app/table/TableRowWindow.h"
#include "app/table/WorkspaceTableView.h"
#include "engine/operations/EmptyColumns.h"
#include "engine/operations/RowFormatting.h"
#include "ui/runs/RunManager.h"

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
    WorkspaceTableView* table = nullptr;                 // the view; owned by the widget
    FrozenColumns* frozen = nullptr;                     // the frozen columns' overlay; a child of the table
    CellMatchHighlighter highlighter;                    // the search's and text filters' matches to tint
    RowTableModel* model = nullptr;                      // the rows; owned by the widget
    TableRowWindow* rowWindow = nullptr;                 // scrolling over lists longer than the model's window
    std::weak_ptr<const TabularDataset> currentDataset;  // dataset the columns were built for
    std::optional<std::string> shownFile;                // the path of that dataset's file, if any
    std::int64_t displayedRowCount = -1;                 // rows at the last reload; -1 forces the first
    std::optional<int> sortColumn;                       // sort column at the last reload
    bool sortAscending = true;                           // sort direction at the last reload
    std::optional<std::int64_t> firstRowSample;          // first displayed row at the last reload
    std::optional<std::uint64_t> rowsVersion;            // the window's row-list counter at the last reload
    int reloads = 0;                                     // reload count, for tests
    Qt::KeyboardModifiers headerPressModifiers;          // the keys held at the last header press
    RecordView* record = nullptr;                        // the record panel beside the table
    QPointer<GoToRowDialog> goToRow;                     // the Go to Row dialog while open
    QPointer<ColumnChooser> chooser;                     // the column chooser while open
    RunManager* runs = nullptr;                          // finds a file row among the displayed rows
    bool arranging = false;                              // the columns are laid out by the program, not the user
    std::map<int, int> userWidths;  // data column → width the user gave it, when not its initial one

    // The dataset column of model column `column`, or nothing for the row-number column.
    std::optional<int> dataColumnOf(int column) const {
        if (column < 0 || column >= model->columnCount()) return std::nullopt;
        const QString identifier =
            model->headerData(column, Qt::Horizontal, RowTableModel::ColumnIdentifierRole).toString();
        if (identifier == RowTableModel::rowNumberColumnID) return std::nullopt;
        return RowTableModel::datasetColumn(identifier);
    }

    // The width data column `column` starts with, from its header.
    int initialWidth(int column) const {
        const DatasetPtr& dataset = model->dataset();
        return RowTableModel::initialWidth(
            dataset && column >= 0 && column < dataset->columnCount()
                ? QString::fromStdString(dataset->headers[static_cast<std::size_t>(column)])
                : QString());
    }

    // Rebuilds the column widths for a newly installed dataset; widths come from headers only.
    void configureColumns() {
        const QScopedValueRollback<bool> arrangingNow(arranging, true);
        userWidths.clear();
        QHeaderView* header = table->horizontalHeader();
        // A new file shows all its columns, in file order.
        for (int column = 0; column < header->count(); ++column) header->setSectionHidden(column, false);
        for (int column = 0; column < header->count(); ++column)
            header->moveSection(header->visualIndex(column), column);
        header->resizeSection(0, rowNumberWidth);
        for (int column = 1; column < model->columnCount(); ++column)
            header->resizeSection(column, initialWidth(column - 1));
    }

    // Notes a section's new size: a user width to keep, or a hidden or shown column.
    void sectionResized(int section, int size) {
        clampSection(section, size);
        if (arranging || section < 1) return;
        const int width = table->horizontalHeader()->sectionSize(section);
        if (width > 0) {  // 0 is a hidden section, which keeps its width for when it shows again
            if (width != initialWidth(section - 1))
                userWidths[section - 1] = width;
            else
                userWidths.erase(section - 1);
        }
    }

    // The data sections in shown order.
    std::vector<int> dataSectionsInOrder() const {
        const QHeaderView* header = table->horizontalHeader();
        std::vector<int> sections;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int section = header->logicalIndex(visual);
            if (section >= 1) sections.push_back(section);
        }
        return sections;
    }

    // Keeps a user resize within the column's own limits (the header knows only one range).
    void clampSection(int column, int size) {
        // Hiding a section first sizes it to 0; widening it to the minimum then would leave the
        // hidden column's room blank.
        if (size == 0) return;
        const int low = column == 0 ? rowNumberMinWidth : dataMinWidth;
        const int high = column == 0 ? rowNumberMaxWidth : dataMaxWidth;
        const int clamped = std::clamp(size, low, high);
        if (clamped != size) table->horizontalHeader()->resizeSection(column, clamped);
    }

    // Where a menu opened from the keyboard belongs: the current cell, or the first row.
    QPoint keyboardMenuPosition() const {
        QModelIndex current = table->currentIndex();
        if (!current.isValid()) current = model->index(0, 0);
        // A frozen cell shows in the overlay, whose viewport starts where the table's does.
        const QTableView* view = frozen->isFrozen(current.column()) ? frozen->view() : table;
        const QRect cell = view->visualRect(current);
        return cell.isValid() ? cell.center() : QPoint(0, 0);
    }

    // The model column under `viewportPosition` of the table's viewport: a frozen one where the
    // overlay lies over the table.
    int columnAt(const QPoint& viewportPosition) const {
        if (viewportPosition.x() < frozen->width()) return frozen->view()->columnAt(viewportPosition.x());
        return table->columnAt(viewportPosition.x());
    }

    void copyCell(int row, int column) {
        if (!model->datasetRow(row) || !dataColumnOf(column)) return;
        copyToClipboard(model->cellText(row, column));
    }

    // Copies dataset row shown at `row` in the form `format` gives.
    template <typename Format>
    void copyRow(int row, Format format, const std::optional<std::vector<std::int64_t>>& columns) {
        const auto index = model->datasetRow(row);
        if (!index || !model->dataset()) return;
        const FormattedColumns shown = columns ? FormattedColumns(*columns) : std::nullopt;
        copyToClipboard(QString::fromStdString(format(*model->dataset(), *index, shown)));
    }
};

TableWorkspaceView::TableWorkspaceView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->model = new RowTableModel(this);
    d->table = new WorkspaceTableView(this);
    d->table->setHorizontalHeader(new TableHeaderView(d->table));
    d->table->setModel(d->model);
    auto* delegate = new TableCellDelegate(d->table);
    delegate->setHighlighter(&d->highlighter);
    d->table->setItemDelegate(delegate);
    auto* rowBar = new QScrollBar(Qt::Vertical, this);
    rowBar->setObjectName(QStringLiteral("tableRowScrollBar"));
    layout->addWidget(d->table);
    layout->addWidget(rowBar);
    d->rowWindow = new TableRowWindow(d->table, d->model, rowBar, rowHeight);
    d->record = new RecordView(this);
    layout->addWidget(d->record);
    d->runs = new RunManager(this, {{QStringLiteral("locate"), 1}, {QStringLiteral("empty"), 1}});
    connect(d->record, &RecordView::positionChanged, this,
            [this](std::int64_t position) { d->rowWindow->showDisplayedRow(position); });
    connect(d->record, &RecordView::closed, d->table, [this] { d->table->setFocus(); });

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
    // Fitting a column measures its header and the rows in view, never the whole list.
    columns->setResizeContentsPrecision(0);

    connect(columns, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        d->sectionResized(column, size);
        if (!d->arranging) emit columnLayoutChanged();
    });
    connect(columns, &QHeaderView::sectionMoved, this, [this] {
        if (!d->arranging) emit columnLayoutChanged();
    });
    connectHeader(columns);
    connect(table, &QWidget::customContextMenuRequested, this, &TableWorkspaceView::openContextMenu);
    d->frozen = new FrozenColumns(table, rowHeight);
    d->table->setFrozenColumns(d->frozen);
    connect(d->frozen, &FrozenColumns::overlayCreated, this, [this](QTableView* overlay) {
        connectHeader(overlay->horizontalHeader());
        overlay->viewport()->installEventFilter(this);
        // The overlay's menu is the table's, at the same place of the table's viewport.
        connect(overlay, &QWidget::customContextMenuRequested, this, [this, overlay](const QPoint& position) {
            openContextMenu(d->table->viewport()->mapFromGlobal(overlay->viewport()->mapToGlobal(position)));
        });
        // A click on a frozen cell leaves the keyboard with the table, as a click beside it does.
        connect(overlay, &QAbstractItemView::pressed, d->table, [this] { d->table->setFocus(); });
    });
    // Ctrl+G works from anywhere in the window while the table shows, the search field too.
    auto* goToRow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(goToRow, &QShortcut::activated, this, &TableWorkspaceView::openGoToRow);
    // Ctrl+C copies the current row as CSV, in the columns shown; the search field keeps its own.
    auto* copy = new QShortcut(QKeySequence::Copy, table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        const QModelIndex current = d->table->currentIndex();
        if (!current.isValid()) return;
        d->copyRow(
            current.row(),
            [](const TabularDataset& dataset, std::int64_t index, FormattedColumns shown) {
                return formatRowAsCSV(dataset, index, shown);
            },
            shownColumns());
    });
    // From the keyboard the menu opens on the current cell: the Menu key, and Shift+F10.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] { openContextMenu(d->keyboardMenuPosition()); });
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
}

TableWorkspaceView::~TableWorkspaceView() = default;

void TableWorkspaceView::connectHeader(QHeaderView* header) {
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        const auto dataColumn = d->dataColumnOf(column);
        if (!dataColumn) return;
        emit selectColumnRequested(*dataColumn);
        if (d->headerPressModifiers & Qt::ShiftModifier)
            emit sortKeyAdded(*dataColumn);
        else
            emit sortColumnRequested(*dataColumn);
    });
    header->viewport()->installEventFilter(this);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& position) {
        const int section = header->logicalIndexAt(position);
        const auto dataColumn = d->dataColumnOf(section);
        if (!dataColumn) return;
        QMenu menu(header);
        menu.setObjectName(QStringLiteral("headerContextMenu"));
        populateHeaderMenu(&menu, section);
        menu.exec(header->mapToGlobal(position));
    });
}

void TableWorkspaceView::populateHeaderMenu(QMenu* menu, int section) {
    const auto dataColumn = d->dataColumnOf(section);
    if (!dataColumn) return;
    QHeaderView* columns = d->table->horizontalHeader();
    QAction* filter = menu->addAction(Localization::text("header.filter"), this,
                                      [this, dataColumn] { emit filterDialogRequested(*dataColumn); });
    filter->setObjectName(QStringLiteral("filterColumnAction"));
    menu->addSeparator();
    QAction* hide = menu->addAction(Localization::text("header.hide_column"), this,
                                    [this, dataColumn] { hideColumn(*dataColumn); });
    hide->setObjectName(QStringLiteral("hideColumnAction"));
    QAction* choose =
        menu->addAction(Localization::text("header.choose_columns"), this, &TableWorkspaceView::openColumnChooser);
    choose->setObjectName(QStringLiteral("chooseColumnsAction"));
    QAction* hideEmpty =
        menu->addAction(Localization::text("header.hide_empty"), this, &TableWorkspaceView::hideEmptyColumns);
    hideEmpty->setObjectName(QStringLiteral("hideEmptyColumnsAction"));
    menu->addSeparator();
    QAction* freeze = menu->addAction(Localization::text("header.freeze_columns"), this, [this, section] {
        setFrozenColumnCount(d->frozen->shownColumnsThrough(section));
    });
    freeze->setObjectName(QStringLiteral("freezeColumnsAction"));
    if (d->frozen->count() > 0) {
        QAction* unfreeze =
            menu->addAction(Localization::text("header.unfreeze_columns"), this, [this] { setFrozenColumnCount(0); });
        unfreeze->setObjectName(QStringLiteral("unfreezeColumnsAction"));
    }
    menu->addSeparator();
    QAction* fit = menu->addAction(Localization::text("header.fit_column"), this,
                                   [this, dataColumn] { fitColumns({*dataColumn + 1}); });
    fit->setObjectName(QStringLiteral("fitColumnAction"));
    QAction* fitAll = menu->addAction(Localization::text("header.fit_all"), this, [this, columns] {
        std::vector<int> sections;
        for (int other = 1; other < columns->count(); ++other)
            if (!columns->isSectionHidden(other)) sections.push_back(other);
        fitColumns(sections);
    });
    fitAll->setObjectName(QStringLiteral("fitAllColumnsAction"));
}

int TableWorkspaceView::frozenColumnCount() const { return d->frozen->count(); }

void TableWorkspaceView::setFrozenColumnCount(int count) {
    const int before = frozenColumnCount();
    d->frozen->setCount(count);
    if (!d->arranging && frozenColumnCount() != before) emit columnLayoutChanged();
}

QTableView* TableWorkspaceView::frozenTableView() const { return d->frozen->view(); }

void TableWorkspaceView::setHighlights(const QString& search, bool useRegex, const std::vector<ColumnFilter>& filters) {
    if (!d->highlighter.setQuery(search, useRegex, filters)) return;
    d->table->viewport()->update();
    if (QTableView* overlay = d->frozen->view()) overlay->viewport()->update();
}

const CellMatchHighlighter& TableWorkspaceView::highlighter() const { return d->highlighter; }

QTableView* TableWorkspaceView::tableView() const { return d->table; }
RecordView* TableWorkspaceView::recordView() const { return d->record; }
GoToRowDialog* TableWorkspaceView::goToRowDialog() const { return d->goToRow; }

void TableWorkspaceView::openRecord(int row) {
    const auto index = d->model->datasetRow(row);
    if (!index) return;
    d->record->showRecord(d->model->dataset(), d->model->rows(), d->model->windowStart() + row);
}

void TableWorkspaceView::fitColumns(const std::vector<int>& sections) {
    for (int section : sections) {
        d->table->resizeColumnToContents(section);
        d->clampSection(section, d->table->horizontalHeader()->sectionSize(section));
    }
}

ColumnChooser* TableWorkspaceView::columnChooser() const { return d->chooser; }

ColumnLayout TableWorkspaceView::columnLayout() const {
    ColumnLayout layout;
    const QHeaderView* header = d->table->horizontalHeader();
    const std::vector<int> sections = d->dataSectionsInOrder();
    bool moved = false;
    for (std::size_t i = 0; i < sections.size(); ++i) moved = moved || sections[i] != static_cast<int>(i) + 1;
    if (moved)
        for (const int section : sections) layout.order.push_back(section - 1);
    for (int section = 1; section < header->count(); ++section)
        if (header->isSectionHidden(section)) layout.hidden.push_back(section - 1);
    layout.widths = d->userWidths;
    layout.frozen = frozenColumnCount();
    return layout;
}

void TableWorkspaceView::applyColumnLayout(const ColumnLayout& layout) {
    d->configureColumns();
    const QScopedValueRollback<bool> arrangingNow(d->arranging, true);
    QHeaderView* header = d->table->horizontalHeader();
    const int columns = header->count() - 1;
    const auto fits = [columns](int column) { return column >= 0 && column < columns; };
    for (const auto& [column, width] : layout.widths) {
        if (!fits(column)) continue;
        header->resizeSection(column + 1, std::clamp(width, dataMinWidth, dataMaxWidth));
        const int given = header->sectionSize(column + 1);
        if (given != d->initialWidth(column)) d->userWidths[column] = given;
    }
    // An order is taken only when it names each column once.
    std::vector<bool> named(static_cast<std::size_t>(std::max(columns, 0)), false);
    bool whole = static_cast<int>(layout.order.size()) == columns;
    for (const int column : layout.order) {
        if (!whole) break;
        whole = fits(column) && !named[static_cast<std::size_t>(column)];
        if (whole) named[static_cast<std::size_t>(column)] = true;
    }
    if (whole) {
        for (std::size_t i = 0; i < layout.order.size(); ++i)
            header->moveSection(header->visualIndex(layout.order[i] + 1), static_cast<int>(i) + 1);
    }
    for (const int column : layout.hidden)
        if (fits(column)) hideColumn(column);
    setFrozenColumnCount(layout.frozen);
}

std::optional<std::vector<std::int64_t>> TableWorkspaceView::shownColumns() const {
    const QHeaderView* header = d->table->horizontalHeader();
    std::vector<std::int64_t> shown;
    bool asInFile = true;
    for (const int section : d->dataSectionsInOrder()) {
        if (header->isSectionHidden(section)) {
            asInFile = false;
            continue;
        }
        asInFile = asInFile && section == static_cast<int>(shown.size()) + 1;
        shown.push_back(section - 1);
    }
    if (asInFile) return std::nullopt;
    return shown;
}

void TableWorkspaceView::hideColumn(int column) {
    QHeaderView* header = d->table->horizontalHeader();
    const int section = column + 1;
    if (section < 1 || section >= header->count()) return;
    int shown = 0;
    for (int other = 1; other < header->count(); ++other) shown += header->isSectionHidden(other) ? 0 : 1;
    if (shown <= 1 && !header->isSectionHidden(section)) return;  // a table keeps one data column
    header->setSectionHidden(section, true);
    d->frozen->refresh();  // a frozen column's place goes to the next shown one
}

void TableWorkspaceView::openColumnChooser() {
    const DatasetPtr dataset = d->model->dataset();
    if (!dataset) return;
    if (!d->chooser) {
        QStringList names;
        for (const std::string& name : dataset->headers) names << QString::fromStdString(name);
        d->chooser = new ColumnChooser(d->table->horizontalHeader(), names, this);
        d->chooser->setAttribute(Qt::WA_DeleteOnClose);
    }
    d->chooser->show();
    d->chooser->raise();
}

void TableWorkspaceView::hideEmptyColumns() {
    const DatasetPtr dataset = d->model->dataset();
    if (!dataset) return;
    d->runs->start(
        QStringLiteral("empty"), QStringLiteral("find the empty columns"), d->runs->request(QStringLiteral("empty")),
        [dataset] { return emptyColumns(*dataset); },
        [this, dataset](const std::vector<bool>& empty) {
            if (d->model->dataset() != dataset) return;  // another file came meanwhile
            int hidden = 0;
            QHeaderView* header = d->table->horizontalHeader();
            for (std::size_t column = 0; column < empty.size(); ++column) {
                const int section = static_cast<int>(column) + 1;
                if (!empty[column] || header->isSectionHidden(section)) continue;
                hideColumn(static_cast<int>(column));
                if (header->isSectionHidden(section)) ++hidden;
            }
            emit hiddenEmptyColumns(hidden);
        });
}

void TableWorkspaceView::openGoToRow() {
    if (!d->model->dataset()) return;
    // One dialog, kept hidden between uses, so a request in flight always finds it.
    if (!d->goToRow) {
        d->goToRow = new GoToRowDialog(this);
        connect(d->goToRow, &GoToRowDialog::goRequested, this, &TableWorkspaceView::goToRow);
        connect(this, &TableWorkspaceView::goToRowFinished, d->goToRow, [this](bool found, const QString& problem) {
            if (found)
                d->goToRow->accept();
            else
                d->goToRow->showProblem(problem);
        });
    }
    d->goToRow->reset();
    d->goToRow->open();
}

void TableWorkspaceView::goToRow(std::int64_t number, bool fileOrder) {
    const RowSelection rows = d->model->rows();
    const DatasetPtr dataset = d->model->dataset();
    const std::int64_t limit = fileOrder && dataset ? dataset->rowCount() : rows.size();
    if (!dataset || number < 1 || number > limit) {
        emit goToRowFinished(false, Localization::format("goto.out_of_range", {QString::number(limit)}));
        return;
    }
    const auto show = [this](std::int64_t position) {
        d->table->setFocus();
        d->rowWindow->showDisplayedRow(position);
        emit goToRowFinished(true, {});
    };
    if (!fileOrder || rows.isAllRows()) {
        show(number - 1);
        return;
    }
    // A filtered or sorted list: the file row's place in it is looked for off the GUI thread.
    const std::int64_t wanted = number - 1;
    d->runs->start(
        QStringLiteral("locate"), QStringLiteral("find the row"), d->runs->request(QStringLiteral("locate")),
        [rows, wanted] {
            const auto indices = rows.indices();
            const auto found = std::find(indices->begin(), indices->end(), wanted);
            return found == indices->end() ? std::int64_t{-1} : static_cast<std::int64_t>(found - indices->begin());
        },
        [this, rows, number, show](std::int64_t position) {
            // The list changed meanwhile: look again in the new one rather than leave no answer.
            if (!rows.isSameAs(d->model->rows())) return goToRow(number, true);
            if (position < 0)
                emit goToRowFinished(false, Localization::format("goto.not_shown", {QString::number(number)}));
            else
                show(position);
        });
}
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
        // The same file opened again keeps its frozen columns (as far as it still has them);
        // another file starts without. The overlay sits out the rebuilding of the columns.
        const bool sameFile = dataset && dataset->fileURL && dataset->fileURL == d->shownFile;
        const int frozenCount = sameFile ? d->frozen->count() : 0;
        d->frozen->setCount(0);
        d->shownFile = dataset ? dataset->fileURL : std::nullopt;
        d->currentDataset = dataset;
        d->record->hide();
        if (d->chooser) d->chooser->close();  // it lists the old file's columns
        d->model->resetContents(std::move(dataset), std::move(displayedRows));
        d->configureColumns();
        d->frozen->setCount(frozenCount);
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
        d->record->hide();  // its row list is gone
        d->rowWindow->setScrollPosition(offset);
    } else {
        d->model->setRows(std::move(displayedRows), false);
    }
    d->model->updateHeaderTitles(selectedColumn, sortColumn, sortAscending);
    d->table->horizontalHeader()->setSortIndicator(sortColumn ? *sortColumn + 1 : -1,
                                                   sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    d->frozen->refresh();  // the frozen columns' header shows the same arrow

    if (!sameDataset || rowsChanged) {
        d->displayedRowCount = count;
        d->sortColumn = sortColumn;
        d->sortAscending = sortAscending;
        d->firstRowSample = firstRow;
        d->rowsVersion = displayedRowsVersion;
        ++d->reloads;
    }
}

void TableWorkspaceView::setSortKeys(const std::vector<SortKey>& keys) {
    std::vector<std::pair<int, bool>> sections;
    for (const SortKey& key : keys) sections.emplace_back(static_cast<int>(key.column) + 1, key.ascending);
    static_cast<TableHeaderView*>(d->table->horizontalHeader())->setSortKeys(std::move(sections));
    d->frozen->refresh();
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
    const int column = d->columnAt(viewportPosition);
    if (!d->model->datasetRow(row)) return;

    menu->addAction(Localization::text("context.copy_cell"), this, [this, row, column] { d->copyCell(row, column); });
    menu->addSeparator();
    // Row copies write the columns shown, in the order shown.
    QAction* csv = menu->addAction(Localization::text("context.copy_row_csv"), this, [this, row] {
        d->copyRow(
            row,
            [](const TabularDataset& dataset, std::int64_t index, FormattedColumns shown) {
                return formatRowAsCSV(dataset, index, shown);
            },
            shownColumns());
    });
    csv->setObjectName(QStringLiteral("copyRowCsvAction"));
    QAction* markdown = menu->addAction(Localization::text("context.copy_row_markdown"), this, [this, row] {
        d->copyRow(
            row,
            [](const TabularDataset& dataset, std::int64_t index, FormattedColumns shown) {
                return formatRowAsMarkdown(dataset, index, shown);
            },
            shownColumns());
    });
    markdown->setObjectName(QStringLiteral("copyRowMarkdownAction"));
    QAction* json = menu->addAction(Localization::text("context.copy_row_json"), this, [this, row] {
        d->copyRow(
            row,
            [](const TabularDataset& dataset, std::int64_t index, FormattedColumns shown) {
                return formatRowAsJSON(dataset, index, shown);
            },
            shownColumns());
    });
    json->setObjectName(QStringLiteral("copyRowJsonAction"));
    menu->addSeparator();
    QAction* record =
        menu->addAction(Localization::text("context.show_record"), this, [this, row] { openRecord(row); });
    record->setObjectName(QStringLiteral("showRecordAction"));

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
    QTableView* overlay = d->frozen->view();
    // The header's click signal carries no modifiers: note them at the press.
    const bool inHeader = watched == d->table->horizontalHeader()->viewport() ||
                          (overlay && watched == overlay->horizontalHeader()->viewport());
    if (inHeader && event->type() == QEvent::MouseButtonPress)
        d->headerPressModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    // Space or Enter opens the record of the current row.
    if (watched == d->table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (opens && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && d->table->currentIndex().isValid()) {
            openRecord(d->table->currentIndex().row());
            return true;
        }
    }
    // A left click anywhere in the body, even below the last row, selects the column under it.
    const bool inBody = watched == d->table->viewport() || (overlay && watched == overlay->viewport());
    if (inBody && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QTableView* view = watched == d->table->viewport() ? d->table : overlay;
            const auto dataColumn = d->dataColumnOf(view->columnAt(mouse->position().toPoint().x()));
            if (dataColumn) emit selectColumnRequested(*dataColumn);
        }
    }
    return QWidget::eventFilter(watched, event);
}
