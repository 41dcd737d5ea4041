// SelectedCellReader: the texts of a chosen set of columns, one row at a time, read straight from
// the dataset's bytes without decoding whole rows into owned strings. The SQL table reads the
// columns a query uses through it. The texts are exactly the cells TabularDataset::row holds.
//
// Delimited rows: one used column is read with the field reader's fast skip; several are read in
// one walk along the row up to the last of them. JSON rows are decoded into cells the reader
// keeps and reuses. Neither allocates once the reused buffers have grown to the longest texts.
//
//     SelectedCellReader reader(dataset, {2, 5});
//     reader.read(row);
//     std::string_view carrier = reader.text(1);   // column 5 of `row`, valid until the next read
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/delimited/DelimitedFieldReader.h"
#include "engine/core/TabularDataset.h"

class SelectedCellReader {
public:
    // `columns` ascending, without repeats, each in [0, columnCount). `dataset` must outlive the
    // reader. One reader serves one thread.
    SelectedCellReader(const TabularDataset& dataset, std::vector<std::int64_t> columns);

    const std::vector<std::int64_t>& columns() const { return columns_; }

    // Reads the selected cells of row `index` (all empty when it is out of range).
    void read(std::int64_t index);
    // The text of columns()[slot] in the row read last; valid until the next read.
    std::string_view text(std::size_t slot) const { return texts_[slot]; }
    // True when text(slot) points into the dataset's bytes and so lives as long as the dataset.
    bool inDataset(std::size_t slot) const { return inDataset_[slot] != 0; }

private:
    void readDelimited(std::uint64_t start, std::uint64_t end);
    void keep(std::size_t slot, std::string_view text);

    const TabularDataset& dataset_;
    const std::vector<std::int64_t> columns_;  // the selected columns, ascending
    const bool json_;                          // true for JSON rows, decoded whole
    DelimitedFieldReader fields_;              // the field reader over the dataset's bytes
    std::vector<std::string_view> texts_;      // per slot, the current text
    std::vector<char> inDataset_;              // per slot, whether texts_ points into the bytes
    std::vector<std::string> copies_;          // per slot, the text when the field reader's buffer held it
    std::vector<std::string> jsonCells_;       // the current JSON row, one text per column
};
