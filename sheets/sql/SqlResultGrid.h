// SqlResultGrid: the SQL sheet's result table. Every column is 150 wide, the header stays in
// view, rows have one fixed height, and each cell draws its text on one line, cut at the cell's
// edge, in the monospaced caption font.
#pragma once

#include <QTableView>

class SqlResultModel;

class SqlResultGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int columnWidth = 150;

    SqlResultGrid(SqlResultModel* model, QWidget* parent);
};
