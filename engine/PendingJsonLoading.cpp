// Placeholders for JSON Lines and JSON array loading until the JSON loaders land.
#include "engine/TabularEngine.h"
#include "engine/TabularEngineError.h"

namespace TabularEngine {
DatasetPtr buildJSONLDataset(ByteBuffer, std::optional<std::string>, std::string, double) {
    throw TabularEngineError::invalidFormat("JSON Lines files cannot be read yet.");
}
DatasetPtr buildJSONArrayDataset(ByteBuffer, std::optional<std::string>, std::string, double) {
    throw TabularEngineError::invalidFormat("JSON files cannot be read yet.");
}
std::vector<std::string> parseJSONLRow(std::string_view, std::int64_t, std::int64_t,
                                       const std::vector<std::string>& headers) {
    return std::vector<std::string>(headers.size());
}
}  // namespace TabularEngine
