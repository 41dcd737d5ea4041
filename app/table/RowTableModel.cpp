/*
 * Serves a table view with a bounded window onto a possibly much longer list of dataset rows. A
 * table row is added to the window's start to give a place in the row selection, which holds the
 * dataset index; the cells are then fetched from the dataset through a one-row cache. Column 0 is
 * the row number, so dataset column i sits at table column i + 1 in the header lists too.
 * resetContents() installs a dataset and rebuilds the columns, while setRows() and
 * setWindowStart() change only the rows and leave the columns alone.
 */
#include "app/table/RowTableModel.h"

#include <QBrush>
#include <algorithm>
#include <cassert>

#include "ui/Palette.h"

const QString RowTableModel::rowNumberColumnID = QStringLiteral("__row_number__");

namespace {
// Stands in for an empty value on display only; EmptyCellRole tells an empty cell from one that
// really contains this character.
const QString emptyCellText = QStringLiteral("\u2205");  // ∅

// Lowers only ASCII letters, whatever the locale: "TRUE" and "Yes" match, "1" and "t" do not.
bool isTrueWord(const std::string& value) {
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower == "true" || lower == "yes";
}

// The number of table rows for a selection: every row, or, for a longer list, the window's limit
// less one where that makes the rows beyond the window an even count.
int windowCount(const RowSelection& rows, int limit) {
    if (rows.size() <= limit) return static_cast<int>(rows.size());
    // With a limit of 1000, 1004 rows give 1000, leaving 4 beyond; 1003 rows give 999, again
    // leaving 4.
    return (rows.size() - limit) % 2 == 0 ? limit : limit - 1;
}

// A window start within the rows, and even, so that the alternating row colours stay with their
// rows when the window moves; windowCount() makes the last start even too.
std::int64_t validWindowStart(std::int64_t start, const RowSelection& rows, int count) {
    // Clearing the lowest bit rounds down, 7 to 6, so the result cannot pass the upper bound. For
    // 1003 rows and a count of 999 the last start is 4, which is even, and the window then ends
    // exactly on the last row.
    const std::int64_t valid = std::clamp<std::int64_t>(start, 0, rows.size() - count) & ~std::int64_t{1};
    assert(valid >= 0 && valid + count <= rows.size());
    return valid;
}

const RowCells& emptyCells() {
    // Static, because callers keep a reference to it after the call returns.
    static const RowCells none;
    return none;
}
}  // namespace

// The fonts are made once here since data() is asked for them again for each cell painted.
RowTableModel::RowTableModel(QObject* parent)
    : QAbstractTableModel(parent), rowNumberFont_(Palette::monospacedDigitFontPx(11)),
      plainFont_(Palette::systemFontPx(12)), mediumFont_(Palette::systemFontPx(12, QFont::Medium)),
      monoMediumFont_(Palette::monospacedFontPx(12, QFont::Medium)), digitFont_(Palette::monospacedDigitFontPx(12)) {}

void RowTableModel::resetContents(DatasetPtr dataset, RowSelection rows) {
    beginResetModel();
    dataset_ = std::move(dataset);
    rows_ = std::move(rows);
    windowStart_ = 0;
    // The cache is keyed by dataset index alone, and the same index in a new dataset is another
    // row.
    memoIndex_ = -1;
    memoCells_.reset();
    // These four lists run in parallel, one entry per table column, and the length of titles_ is
    // what columnCount() reports. Without a dataset only the row-number column remains.
    titles_ = {QStringLiteral("#")};
    marks_ = {QString()};
    badges_ = {QString()};
    toolTips_ = {QString()};
    if (dataset_) {
        for (std::size_t i = 0; i < dataset_->headers.size(); ++i) {
            const QString name = QString::fromStdString(dataset_->headers[i]);
            // A column without a recorded type is treated as a string; data() does the same.
            const ColumnType type = i < dataset_->columnTypes.size() ? dataset_->columnTypes[i] : ColumnType::string;
            const std::string_view typeName = textValue(type);
            const std::string_view badge = badgeText(type);
            titles_.append(name);
            marks_.append(QString());
            badges_.append(QStringLiteral(" [") +
                           QString::fromUtf8(badge.data(), static_cast<qsizetype>(badge.size())) + QStringLiteral("]"));
            toolTips_.append(
                name + u'\n' + QString::fromUtf8(typeName.data(), static_cast<qsizetype>(typeName.size())) +
                QStringLiteral(" (") + QString::fromUtf8(badge.data(), static_cast<qsizetype>(badge.size())) + u')');
        }
    }
    endResetModel();
}

void RowTableModel::setRows(RowSelection rows, bool reload) {
    // No signal goes out on this path and windowStart_ is not checked again, so the views keep
    // what they have. A list that changes rowCount() would leave them out of step with the model.
    if (!reload) {
        rows_ = std::move(rows);
        return;
    }
    // Neither a model reset, which would also reset the columns and lose the widths and order the
    // user gave them, nor a removal of every row and an insertion of the new ones: the views keep
    // one entry per row (the vertical header too), so that work would grow with the rows twice.
    // Only the difference in length is removed or inserted at the end, and the rest is changed data.
    const int oldCount = rowCount();
    // Count and start are worked out before `rows` is moved from. With a limit of 1000 and a start
    // of 3000, a new list of 2001 rows gives a count of 999 and a start of 1002.
    const int newCount = windowCount(rows, windowLimit_);
    // The window keeps its start as far as the new list reaches.
    const std::int64_t newStart = validWindowStart(windowStart_, rows, newCount);
    // rowCount() is derived from rows_, so the swap has to happen between the begin and end calls:
    // views must still find the old count at begin and the new one at end.
    auto install = [&] {
        rows_ = std::move(rows);
        windowStart_ = newStart;
    };
    if (newCount < oldCount) {
        // Going from 1000 rows to 40 removes table rows 40 to 999; the opposite change below
        // inserts the same range.
        beginRemoveRows({}, newCount, oldCount - 1);
        install();
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        install();
        endInsertRows();
    } else {
        install();
    }
    // Dropped before dataChanged, so that views reading again get the row from the dataset.
    memoIndex_ = -1;
    memoCells_.reset();
    const int kept = std::min(oldCount, newCount);
    // Only rows present both before and after need this signal. With none kept, index(-1, ...)
    // would be invalid.
    if (kept > 0) emit dataChanged(index(0, 0), index(kept - 1, columnCount() - 1));
}

void RowTableModel::setWindowLimit(int limit) {
    beginResetModel();
    // windowCount() may take one off the limit, so a floor of 2 leaves at least one table row for
    // a long list.
    windowLimit_ = std::max(limit, 2);
    windowStart_ = 0;
    endResetModel();
}

void RowTableModel::setWindowStart(std::int64_t start) {
    // Asking for 7 while at 6 rounds to 6 and changes nothing, so no signal is sent.
    const std::int64_t clamped = validWindowStart(start, rows_, rowCount());
    if (clamped == windowStart_) return;
    windowStart_ = clamped;
    // The window moves by changing data, not by moving rows: the same table row now stands for
    // another dataset row. Anything that must outlast a move should be kept as a dataset row, from
    // datasetRow().
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Each title is built anew from the header's name, so repeated calls do not pile up marks or
// arrows. An empty optional equals no column, which clears the mark or arrow everywhere. Column 0
// keeps its "#".
void RowTableModel::updateHeaderTitles(std::optional<int> selectedColumn, std::optional<int> sortColumn,
                                       bool sortAscending) {
    if (!dataset_) return;
    const auto& headers = dataset_->headers;
    for (int i = 0; i < static_cast<int>(headers.size()); ++i) {
        const int section = i + 1;
        marks_[section] = selectedColumn == i ? QStringLiteral("\u2022 ") : QString();  // "• "
        QString title =
            marks_[section] + QString::fromStdString(headers[static_cast<std::size_t>(i)]) + badges_[section];
        if (sortColumn == i) title += sortAscending ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
        titles_[section] = title;
    }
    if (columnCount() > 1) emit headerDataChanged(Qt::Horizontal, 1, columnCount() - 1);
}

// With the window at 500, table row 3 is rows_[503], whose value is the dataset index. Rows
// outside the table give nullopt.
std::optional<std::int64_t> RowTableModel::datasetRow(int row) const {
    if (row < 0 || row >= rowCount()) return std::nullopt;
    assert(windowStart_ + row < rows_.size());  // the window lies inside the list
    return rows_[windowStart_ + row];
}

QString RowTableModel::columnIdentifier(int column) const {
    return column == 0 ? rowNumberColumnID : QStringLiteral("col_%1").arg(column - 1);
}

// Reads the number after the last underscore: "col_12" gives 12. The row-number identifier ends in
// an underscore, so nothing is left to parse and the result is nullopt. The prefix itself is not
// checked.
std::optional<int> RowTableModel::datasetColumn(const QString& identifier) {
    const qsizetype underscore = identifier.lastIndexOf(QLatin1Char('_'));
    bool ok = false;
    const int column = identifier.mid(underscore + 1).toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return column;
}

int RowTableModel::initialWidth(const QString& header) {
    // Characters, not UTF-16 units, so that a header outside the basic plane counts once.
    const auto characters = static_cast<int>(header.toUcs4().size());
    // 5 characters give 115 px; 4 would give 106 and are raised to 110; 22 would give 268 and are
    // cut to 260.
    return std::max(std::min(9 * characters + 70, 260), 110);
}

// Returns the stored text without the empty-cell sign. An empty string can therefore mean an empty
// cell, the row-number column or a place outside the table.
QString RowTableModel::cellText(int row, int column) const {
    const auto index = datasetRow(row);
    const auto n = datasetColumn(columnIdentifier(column));
    if (!index || !n || column == 0) return {};
    const RowCells& cells = cellsOf(*index);
    if (*n < 0 || static_cast<std::size_t>(*n) >= cells.size()) return {};
    return QString::fromStdString(cells[static_cast<std::size_t>(*n)]);
}

// Views ask for many columns and roles of one row in turn, so remembering the last row saves most
// fetches. memoCells_ keeps the cells alive: use the returned reference before asking for another
// row or changing the model's contents.
const RowCells& RowTableModel::cellsOf(std::int64_t index) const {
    if (!dataset_) return emptyCells();
    if (index != memoIndex_ || !memoCells_) {
        memoCells_ = dataset_->row(index);
        memoIndex_ = index;
    }
    return memoCells_ ? *memoCells_ : emptyCells();
}

int RowTableModel::rowCount(const QModelIndex& parent) const {
    // Qt asks for the children of cells as well; a flat table must answer 0 for them.
    if (parent.isValid()) return 0;
    return windowCount(rows_, windowLimit_);
}

int RowTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(titles_.size());
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    const auto datasetIndex = datasetRow(index.row());
    if (!index.isValid() || !datasetIndex || index.column() >= columnCount()) return {};
    if (role == DatasetRowRole) return QVariant::fromValue<qint64>(*datasetIndex);

    if (index.column() == 0) {
        switch (role) {
            // The row's place in the dataset, not on screen, so the number stays with the row when
            // the list is sorted or filtered.
            case Qt::DisplayRole: return QString::number(*datasetIndex + 1);
            case Qt::FontRole: return rowNumberFont_;
            case Qt::ForegroundRole: return QBrush(Palette::secondaryText());
            case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            default: return {};
        }
    }
    // Roles not served here leave before the row is fetched.
    if (role != Qt::DisplayRole && role != Qt::FontRole && role != Qt::ForegroundRole &&
        role != Qt::TextAlignmentRole && role != EmptyCellRole) {
        return {};
    }

    const auto column = static_cast<std::size_t>(index.column() - 1);
    const RowCells& cells = cellsOf(*datasetIndex);
    // A static empty string lets `value` refer to an existing object in both cases, without
    // copying the cell.
    static const std::string none;
    const std::string& value = column < cells.size() ? cells[column] : none;
    if (role == EmptyCellRole) return value.empty();
    // dataset_ needs no null check: without a dataset there is only column 0, which was answered
    // above.
    const ColumnType type = column < dataset_->columnTypes.size() ? dataset_->columnTypes[column] : ColumnType::string;

    if (value.empty()) {
        switch (role) {
            case Qt::DisplayRole: return emptyCellText;
            case Qt::FontRole: return plainFont_;
            case Qt::ForegroundRole: return QBrush(Palette::tertiaryText());
            // Only the alignment role can get here, as the filter above let no other through; the
            // same holds for the last default below. Empty cells align left even in numeric
            // columns.
            default: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(value);
        case Qt::FontRole:
            switch (type) {
                case ColumnType::idLeadingZero: return monoMediumFont_;
                case ColumnType::integer:
                case ColumnType::doubleValue:
                case ColumnType::date: return digitFont_;
                case ColumnType::boolean: return mediumFont_;
                case ColumnType::string: return plainFont_;
            }
            // Reached only by a type value that matches none of the cases.
            return plainFont_;
        case Qt::ForegroundRole:
            if (type == ColumnType::idLeadingZero) return QBrush(Palette::teal());
            if (type == ColumnType::boolean) {
                return QBrush(isTrueWord(value) ? Palette::green() : Palette::secondaryText());
            }
            return QBrush(Palette::primaryText());
        default:
            return QVariant::fromValue(isNumeric(type) ? Qt::AlignRight | Qt::AlignVCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
    }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    switch (role) {
        case Qt::DisplayRole: return titles_[section];
        case HeaderMarkRole: return marks_[section];
        // The bare name, whereas the display role gives the composed title with mark, badge and
        // sort arrow once updateHeaderTitles() has run.
        case HeaderNameRole:
            return section == 0 || !dataset_
                       ? titles_[section]
                       : QString::fromStdString(dataset_->headers[static_cast<std::size_t>(section - 1)]);
        case HeaderBadgeRole: return badges_[section];
        // Section 0 has an empty tooltip text; an invalid QVariant tells the view there is none.
        case Qt::ToolTipRole: return toolTips_[section].isEmpty() ? QVariant() : QVariant(toolTips_[section]);
        case ColumnIdentifierRole: return columnIdentifier(section);
        case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default: return {};
    }
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
