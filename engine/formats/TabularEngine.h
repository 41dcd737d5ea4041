// TabularEngine: the way into the data model. Loads files and byte buffers into datasets, parses
// delimited and JSON rows, and infers column types. Every function is pure and may run on any
// thread; load failures are thrown as TabularEngineError or SystemError (see their what()).
//
//     DatasetPtr dataset = TabularEngine::loadFile("/data/shipments.csv");
//     std::printf("%lld rows\n", static_cast<long long>(dataset->rowCount()));
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "engine/core/ColumnType.h"
#include "engine/core/TabularDataset.h"
#include "engine/core/TabularFormat.h"

namespace TabularEngine {

// Seconds on a steady clock; builders measure parseDurationMs from a start time taken this way.
double currentTimeSeconds();

// ---- Load entry ----

// Reads the file at `path` once, detects its format and builds the dataset.
DatasetPtr loadFile(const std::string& path);
// Builds a dataset from bytes already in memory whose format is known.
DatasetPtr loadData(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName, TabularFormat format);

// The row decoder a dataset of `format` uses for TabularDataset::row.
RowDecoder rowDecoderFor(TabularFormat format);

// ---- Delimited text ----

// Indexes every data row in one pass, parses the header and infers types.
DatasetPtr buildDelimitedDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                                 TabularFormat format, std::uint8_t delimiter, double startTime);
// The fields of bytes [start, end), padded with empty texts up to expectedColumns when that is > 0.
std::vector<std::string> parseDelimitedRow(std::string_view data, std::int64_t start, std::int64_t end,
                                           std::uint8_t delimiter, std::int64_t expectedColumns);

// ---- JSON ----

DatasetPtr buildJSONLDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                             double startTime);
DatasetPtr buildJSONArrayDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                                 double startTime);
// One text per header for the JSON object in bytes [start, end); all empty when it does not parse.
// `data` must stay readable for ByteBuffer::kReadablePadding bytes past `end`.
std::vector<std::string> parseJSONLRow(std::string_view data, std::int64_t start, std::int64_t end,
                                       const std::vector<std::string>& headers);
// The same into `cells`, whose strings keep their capacity: a scan that decodes row after row
// into one list allocates only while the longest texts are still growing.
void parseJSONLRowInto(std::string_view data, std::int64_t start, std::int64_t end,
                       const std::vector<std::string>& headers, std::vector<std::string>& cells);

// ---- Column type inference ----

std::vector<ColumnType> inferColumnTypes(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                                         const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                         const RowLengths& rowLengths);
bool isLeadingZeroNumeric(std::string_view text);
bool isLongNumericID(std::string_view text);
bool isStrictInteger(std::string_view text);
bool isStrictDecimal(std::string_view text);
bool isISODateLike(std::string_view text);

// ---- Limits ----

// The longest row the index can hold. Tests lower it to reach the over-long-row error cheaply;
// production code never changes it.
std::uint64_t maximumRowLength();
void setMaximumRowLengthForTesting(std::uint64_t length);

}  // namespace TabularEngine
