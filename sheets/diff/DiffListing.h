// DiffListing: one comparison result made ready for the diff sheet's item list. It is built on
// the worker thread right after the comparison, so that filtering by kind and sizing list rows
// never walk the items on the GUI thread.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/diff/CSVDiffResult.h"

struct DiffListing {
    CSVDiffResult result;
    // Positions in result.items of the items of each kind, in result order, indexed by DiffRowKind.
    std::array<std::vector<std::uint32_t>, 3> itemsOfKind;
    // Per item: the length in characters of its row text (see rowText); 0 for modified items.
    std::vector<std::uint32_t> rowTextLengths;

    // Takes the result and indexes it. Costs one pass over the items and their shown cells.
    static std::shared_ptr<const DiffListing> build(CSVDiffResult result);

    const std::vector<std::uint32_t>& itemsOf(DiffRowKind kind) const {
        return itemsOfKind[static_cast<std::size_t>(kind)];
    }
};

// The row an added or removed item shows: its right row, or its left row when it has none.
const RowCells* shownRow(const DiffRowItem& item);
// The cells of the shown row joined with " | "; empty for a modified item.
QString rowText(const DiffRowItem& item);
// A cell value as the list shows it: the text, or "∅" when it is empty.
QString shownCellValue(const std::string& value);
