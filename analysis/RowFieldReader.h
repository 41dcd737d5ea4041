// RowFieldReader: the cells of one row at a time as views, for the scans that copy every row
// somewhere else (the SQL load, exports). For delimited text it reads the fields straight out of
// the dataset's bytes with the same quoting rules as TabularDataset::row, so no row is decoded into owned
// strings; other formats, and text with invalid UTF-8 that needs repair, go through TabularDataset::row.
// Either way the fields are exactly the cells TabularDataset::row returns.
//
//     RowFieldReader reader(*dataset);
//     for (std::int64_t i = 0; i < dataset->rowCount(); ++i) use(reader.read(i));  // views valid until the next read
#pragma once

#include <cstdint>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TabularDataset.h"

class RowFieldReader {
public:
    // `dataset` must outlive the reader. Not thread-safe: one reader per scanning thread.
    explicit RowFieldReader(const TabularDataset& dataset);

    // The first columnCount cells of row `index`, or the first `fieldLimit` when that is smaller
    // (fewer when the row has fewer; callers read the missing ones as empty). The views stay
    // valid until the next call.
    std::span<const std::string_view> read(std::int64_t index, std::size_t fieldLimit = SIZE_MAX);

    // True when fields are cut from the stored bytes, which are then valid UTF-8 as they stand.
    bool readsStoredBytes() const { return rawFields_; }

private:
    void splitDelimited(std::string_view row, std::size_t fieldLimit);

    const TabularDataset& dataset_;
    const std::size_t columnCount_;         // fields beyond this are never needed
    bool rawFields_;                        // true when fields can be cut from the bytes directly
    std::vector<std::string_view> fields_;  // the current row's fields
    std::string unquoted_;                  // the current row's quoted fields, unescaped, back to back
    RowCellsPtr decoded_;                   // the current row from TabularDataset::row when the bytes are not used
};
