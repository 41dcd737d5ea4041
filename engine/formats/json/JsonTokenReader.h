// JsonTokenReader: exact reading of the scalar parts of a simdjson on-demand document.
//
// On-demand parsing leaves scalars unparsed until asked, so these functions read each token's raw
// bytes and check its grammar themselves. That keeps numbers exactly as the file wrote them
// (integers beyond 64 bits included, which simdjson cannot convert) and avoids copying strings
// and keys that hold no escape into the parser's string buffer.
//
//     std::string_view key, text;
//     if (!JsonTokenReader::key(field, key) && !JsonTokenReader::string(field.value(), text)) use(key, text);
#pragma once

#include <string_view>

#include <simdjson.h>

namespace JsonTokenReader {

namespace ondemand = simdjson::ondemand;

// The unescaped key of `field`: a view into the input when the key holds no escape, otherwise into
// the parser's string buffer. Valid while the document is being read.
simdjson::error_code key(ondemand::field& field, std::string_view& key);
// The unescaped text of a string value, with the same lifetime as key(). `plain`, when given, is
// set when the text holds nothing that JsonWriter escapes, so it may be written quoted as it is.
simdjson::error_code string(ondemand::value& value, std::string_view& text, bool* plain = nullptr);
// The token of a number, true, false or null value, after checking that it is exactly one such
// JSON literal. `type` is value.type().
simdjson::error_code literal(ondemand::value& value, ondemand::json_type type, std::string_view& token);

// Checks a whole document whose top level is a string, number, true, false or null (`type` is
// document.type()); `text` is the document's bytes.
simdjson::error_code scalarDocument(ondemand::document& document, ondemand::json_type type, std::string_view text);

// True when `token` is a JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumber(std::string_view token);
// True for a JSON number without fraction or exponent (only a sign and digits).
bool isIntegerNumber(std::string_view token);
// `token` without the JSON white space (space, TAB, LF, CR) at its end.
std::string_view trimTrailingWhitespace(std::string_view token);

}  // namespace JsonTokenReader
