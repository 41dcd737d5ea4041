// JsonArrayErrors: the load error for a JSON document that is not valid JSON, carrying
// simdjson's description of what is wrong: "Unable to parse file: Invalid JSON: <description>".
#pragma once

#include <string>

#include <simdjson.h>

#include "engine/core/TabularEngineError.h"

namespace JsonArrayErrors {

inline TabularEngineError invalidJson(simdjson::error_code error) {
    return TabularEngineError::invalidFormat(std::string("Invalid JSON: ") + simdjson::error_message(error));
}

// Throws invalidJson(error) unless `error` is SUCCESS.
inline void check(simdjson::error_code error) {
    if (error != simdjson::SUCCESS) throw invalidJson(error);
}

}  // namespace JsonArrayErrors
