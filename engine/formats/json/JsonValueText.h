// JsonValueText: the cell text of one JSON value, as a table shows it.
//
//   string → the string itself        true / false → "true" / "false"      null → ""
//   integer literal → its digits, however long (never rounded through a double)
//   other number → plain digits when the value is integral ("1.0" → "1", "1e2" → "100"),
//                  otherwise the shortest text that reads back to the same double ("0.1")
//   array / object → compact JSON with sorted keys (JsonValueWriter)
#pragma once

#include <string>
#include <string_view>

#include <simdjson.h>

#include "engine/formats/json/JsonOutput.h"
#include "engine/formats/json/JsonValueWriter.h"

namespace JsonValueText {

// Replaces `text` with the cell text of `value`, a member of a row's object; `writer` and
// `scratch` serve nested values. Returns the error when the value is not valid JSON or nests
// deeper than JsonValueWriter::kMaxDepth.
simdjson::error_code cellText(simdjson::ondemand::value& value, std::string& text, JsonValueWriter& writer,
                              JsonOutput& scratch);
// Replaces `text` with the cell text of the JSON number `token`, which must satisfy
// JsonTokenReader::isNumber.
void numberText(std::string_view token, std::string& text);

}  // namespace JsonValueText
