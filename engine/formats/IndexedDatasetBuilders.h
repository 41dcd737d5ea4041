// The second half of the line-based builders, for callers that indexed the rows already (the
// file reader indexes while it reads): headers, column types and the dataset itself.
#pragma once

#include <optional>
#include <string>

#include "engine/core/RowIndexer.h"
#include "engine/core/TabularDataset.h"

// A CSV or TSV dataset from its row index; throws TabularEngineError::emptyFile without a header.
// With `headerIsData` the first line is a data row and the columns are "Column 1", "Column 2"….
DatasetPtr datasetFromDelimitedIndex(ByteBuffer data, RowIndex index, std::optional<std::string> fileURL,
                                     std::string fileName, TabularFormat format, std::uint8_t delimiter,
                                     double startTime, LoadFacts facts = {}, bool headerIsData = false);
// A JSON Lines dataset from its row index; throws TabularEngineError for no rows or no objects.
DatasetPtr datasetFromJsonLineIndex(ByteBuffer data, RowIndex index, std::optional<std::string> fileURL,
                                    std::string fileName, double startTime, LoadFacts facts = {});
