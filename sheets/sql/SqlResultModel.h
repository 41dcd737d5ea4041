// SqlResultModel: one query result as a table model for the SQL sheet's grid. Cells are turned
// into display texts only when the view asks for them, so a 10,000-row result costs nothing
// until it is on screen.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <memory>

#include "analysis/sql/SQLQueryResult.h"

class SqlResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int maxDisplayBytes = 256;  // a longer value is cut; the cell shows far less anyway

    explicit SqlResultModel(QObject* parent = nullptr);

    // Shows `result` (null: nothing) in place of the previous one.
    void setResult(std::shared_ptr<const SQLQueryResult> result);
    const std::shared_ptr<const SQLQueryResult>& result() const { return result_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display: the value on one line, cut to maxDisplayBytes, or "∅" when empty (NULL reads as
    // empty). Foreground: tertiary for "∅", primary otherwise. Background: a faint shade on odd rows.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const SQLQueryResult> result_;
    QColor primary_, tertiary_, oddRowShade_;  // taken from the palette once per result
};
