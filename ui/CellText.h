// CellText: how the grids show a cell's text on their one line per cell.
#pragma once

#include <QString>

namespace CellText {
// `text` with line breaks and tabs shown as spaces (a tab would otherwise jump to a tab stop far
// to the right and get the cell cut).
QString oneLine(QString text);
}  // namespace CellText
