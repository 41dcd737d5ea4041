// JsonArrayErrors: the load error for a JSON document that is not valid JSON, carrying
// simdjson's description of what is wrong: "Unable to parse file: Invalid JSON: <description>".
#pragma once

#include <cstdint>
#include <string>

#include <simdjson.h>

#include "engine/core/TabularEngineError.h"

namespace JsonArrayErrors {

inline TabularEngineError invalidJson(simdjson::error_code error) {
    return TabularEngineError::invalidFormat(std::string("Invalid JSON: ") + simdjson::error_message(error));
}

// The same for the element that starts at byte `offset` of the file: "Invalid JSON: <description>
// (in the value at byte 10)", so that the fault can be found in a large document.
inline TabularEngineError invalidJson(simdjson::error_code error, std::uint64_t offset) {
    return TabularEngineError::invalidFormat(std::string("Invalid JSON: ") + simdjson::error_message(error) +
                                             " (in the value at byte " + std::to_string(offset) + ")");
}

// Throws invalidJson(error) unless `error` is SUCCESS.
inline void check(simdjson::error_code error) {
    if (error != simdjson::SUCCESS) throw invalidJson(error);
}

}  // namespace JsonArrayErrors
