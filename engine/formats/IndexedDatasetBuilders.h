// The second half of the line-based builders, for callers that indexed the rows already (the
// file reader indexes while it reads): headers, column types and the dataset itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RowIndexer.h"
#include "engine/core/TabularDataset.h"

// A CSV or TSV dataset from its row index; throws TabularEngineError::emptyFile without a header.
// With `headerIsData` the first line is a data row and the columns are "Column 1", "Column 2"….
// `confirmedTypes`, when the caller has them (confirmDelimitedRows over the same index, the header
// not a row), are taken as they are instead of reading every row again.
DatasetPtr datasetFromDelimitedIndex(ByteBuffer data, RowIndex index, std::optional<std::string> fileURL,
                                     std::string fileName, TabularFormat format, std::uint8_t delimiter,
                                     double startTime, LoadFacts facts = {}, bool headerIsData = false,
                                     std::optional<std::vector<ColumnType>> confirmedTypes = std::nullopt);
// The fields of the header line of a delimited index; throws TabularEngineError::emptyFile without
// one and ResourceError::tooManyColumns for more columns than a dataset may have.
std::vector<std::string> delimitedHeaders(std::string_view data, const RowIndex& index, std::uint8_t delimiter);
// A JSON Lines dataset from its row index; throws TabularEngineError for no rows or no objects.
DatasetPtr datasetFromJsonLineIndex(ByteBuffer data, RowIndex index, std::optional<std::string> fileURL,
                                    std::string fileName, double startTime, LoadFacts facts = {});
