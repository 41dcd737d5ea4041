// ColumnLayout: how a table shows its data columns: their order after moves, which ones are
// hidden, the widths the user gave them and how many leading shown columns are frozen. Columns are the dataset's column numbers. The default
// layout (file order, every column shown, widths from the headers) is the empty one.
#pragma once

#include <map>
#include <vector>

struct ColumnLayout {
    std::vector<int> order;     // every data column in shown order; empty: file order
    std::vector<int> hidden;    // the hidden data columns, ascending
    std::map<int, int> widths;  // data column → width, where it differs from the width its header gives
    int frozen = 0;             // leading shown columns kept in place while the rest scroll

    bool isDefault() const { return order.empty() && hidden.empty() && widths.empty() && frozen == 0; }
    bool operator==(const ColumnLayout&) const = default;
};
