// SampleDatasetGenerator: the built-in logistics table, generated as CSV and loaded like a file.
// Every value is a function of the row number alone, so a row count always gives the same bytes.
#pragma once

#include <cstdint>

#include "engine/core/ByteBuffer.h"
#include "engine/core/TabularDataset.h"

namespace SampleDatasetGenerator {
// The header line and `rowCount` rows (rowCount ≥ 1), LF line ends, no quoting.
ByteBuffer generateLogisticsCSVData(std::int64_t rowCount);
// The generated rows as a dataset named "logistics_<rowCount>_sample.csv", without a file location.
DatasetPtr generateLogisticsDataset(std::int64_t rowCount);
}  // namespace SampleDatasetGenerator
