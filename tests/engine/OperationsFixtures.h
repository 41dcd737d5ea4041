// Small datasets for the operation tests: CSV text loaded through the real loader, optionally
// with the column types fixed by the test instead of inferred.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/formats/TabularEngine.h"

inline DatasetPtr loadCsv(std::string_view bytes, std::vector<ColumnType> types = {},
                          TabularFormat format = TabularFormat::csv) {
    DatasetPtr loaded = TabularEngine::loadData(ByteBuffer::copyOf(bytes), std::nullopt, "t.csv", format);
    if (types.empty()) return loaded;
    return std::make_shared<const TabularDataset>(ByteBuffer::copyOf(bytes), std::nullopt, "t.csv", loaded->format,
                                                  loaded->delimiter, loaded->headers, std::move(types),
                                                  RowOffsets(loaded->rowOffsets), RowLengths(loaded->rowLengths), 0.0,
                                                  TabularEngine::rowDecoderFor(loaded->format));
}

// The row indices 0 … count − 1.
inline RowIndices firstRows(std::int64_t count) {
    RowIndices rows;
    for (std::int64_t i = 0; i < count; ++i) rows.push_back(i);
    return rows;
}
