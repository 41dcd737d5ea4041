// JSON Lines and JSON arrays of objects: the dataset builders and the parser of one object's
// cells, which TabularDataset::row uses through the row decoder.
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

DatasetPtr buildJSONLDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                             double startTime);
DatasetPtr buildJSONArrayDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                                 double startTime, LoadFacts facts = {});
// One text per header for the JSON object in bytes [start, end); all empty when it does not parse.
// `data` must stay readable for ByteBuffer::kReadablePadding bytes past `end`.
std::vector<std::string> parseJSONLRow(std::string_view data, std::int64_t start, std::int64_t end,
                                       const std::vector<std::string>& headers);
// The same into `cells`, whose strings keep their capacity: a scan that decodes row after row
// into one list allocates only while the longest texts are still growing. False when the bytes
// are not a valid JSON object (the cells are then all empty).
bool parseJSONLRowInto(std::string_view data, std::int64_t start, std::int64_t end,
                       const std::vector<std::string>& headers, std::vector<std::string>& cells);

}  // namespace TabularEngine
