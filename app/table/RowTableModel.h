// RowTableModel: the displayed rows of a dataset as a Qt table model. Column 0 is the row-number
// column, column i + 1 shows dataset column i. Each column carries a fixed identifier
// ("__row_number__", "col_N") so that moving columns in the view changes nothing here.
//
// Only the cells the view asks for are decoded, through TabularDataset::row() and its cache;
// nothing here walks the rows. Presentation (font, colour, alignment) travels as roles.
//
// A view keeps an entry per model row (QHeaderView's sections, hidden or not), so a model of
// millions of rows would cost the view work in proportion at every reload. The model therefore
// shows a window of at most windowLimit() consecutive displayed rows, starting at windowStart();
// table row r is displayed row windowStart() + r. Lists that fit are shown whole, from 0.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/RowSelection.h"
#include "engine/core/TabularDataset.h"

class RowTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnIdentifierRole = Qt::UserRole + 1;  // header role: the column identifier
    static constexpr int DatasetRowRole = Qt::UserRole + 2;        // cell role: the dataset row index
    // Header roles: the parts of a data column's title, which the header draws apart so that
    // only the name is shortened when the column is narrow.
    static constexpr int HeaderMarkRole = Qt::UserRole + 3;   // "• " on the selected column, else ""
    static constexpr int HeaderNameRole = Qt::UserRole + 4;   // the header text
    static constexpr int HeaderBadgeRole = Qt::UserRole + 5;  // " [123]": the type badge
    static constexpr int EmptyCellRole = Qt::UserRole + 6;    // cell role: true for a data cell without text ("∅")
    static const QString rowNumberColumnID;                   // "__row_number__"

    explicit RowTableModel(QObject* parent = nullptr);

    // Replaces the dataset and the rows and resets the model (columns and rows).
    void resetContents(DatasetPtr dataset, RowSelection rows);
    // Replaces the displayed rows; `reload` tells the view to fetch them again, otherwise the list
    // is swapped silently (the caller guarantees the shown rows are unchanged). Columns stay.
    void setRows(RowSelection rows, bool reload);
    // Rewrites every data column's title from the selection and sort marks.
    void updateHeaderTitles(std::optional<int> selectedColumn, std::optional<int> sortColumn, bool sortAscending);

    const DatasetPtr& dataset() const { return dataset_; }
    // All displayed rows, of which the model shows the window.
    const RowSelection& rows() const { return rows_; }
    // The number of displayed rows the window holds at most (262,144 unless set otherwise).
    int windowLimit() const { return windowLimit_; }
    void setWindowLimit(int limit);
    // The displayed row shown at table row 0.
    std::int64_t windowStart() const { return windowStart_; }
    // Moves the window (clamped to the rows); the shown rows change their data, their count stays.
    void setWindowStart(std::int64_t start);
    // The dataset row shown at table row `row`, or nothing outside the list.
    std::optional<std::int64_t> datasetRow(int row) const;
    // The identifier of model column `column`: "__row_number__" or "col_N".
    QString columnIdentifier(int column) const;
    // The dataset column named by an identifier: the decimal text after its last '_', or nothing.
    static std::optional<int> datasetColumn(const QString& identifier);
    // The initial width of the column for a header: 9 px per character + 70, within 110…260.
    static int initialWidth(const QString& header);
    // The text of the cell at table row `row`, model column `column` as stored (empty when absent).
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The cells of dataset row `index`; the last row asked for is kept, since a view asks for
    // several roles of several cells of the same row in a row.
    const RowCells& cellsOf(std::int64_t index) const;

    DatasetPtr dataset_;                   // the shown dataset; null before the first reset
    RowSelection rows_;                    // displayed dataset rows in display order
    int windowLimit_ = 1 << 18;            // most rows the window holds
    std::int64_t windowStart_ = 0;         // displayed row at table row 0
    QStringList titles_;                   // header title per model column
    QStringList marks_;                    // selection mark per model column
    QStringList badges_;                   // " [badge]" per model column
    QStringList toolTips_;                 // full name and type per model column
    mutable std::int64_t memoIndex_ = -1;  // dataset row held in memoCells_
    mutable RowCellsPtr memoCells_;        // decoded cells of memoIndex_
    QFont rowNumberFont_;                  // fonts built once; data() is called per role
    QFont plainFont_;
    QFont mediumFont_;
    QFont monoMediumFont_;
    QFont digitFont_;
};
