// EncodingDetection: the encoding of text that is not UTF-8. A byte-order mark of UTF-16 or
// UTF-32 decides; otherwise ICU's charset detector judges a sample of the lines that hold
// non-ASCII bytes, taken across the whole buffer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace EncodingDetection {

// "UTF-16LE", "UTF-16BE", "UTF-32LE" or "UTF-32BE" when `bytes` starts with that byte-order mark.
std::optional<std::string> fromByteOrderMark(std::string_view bytes);

// True when `firstBytes` (a file's first bytes, perhaps cut inside a character) hold at least 8
// bytes that fit no UTF-8 sequence and more of them than whole sequences: the text is in another
// encoding, or so damaged that detect() is asked. Decides nothing; tells what reading will do.
bool plainlyNotUtf8(std::string_view firstBytes);

// The encoding ICU's detector names with enough confidence for `bytes` (which are not valid
// UTF-8); nothing when the bytes read mostly as UTF-8, hold fewer than 8 bytes that do not, or
// the detector is not confident or names UTF-8.
std::optional<std::string> detect(std::string_view bytes);

// The converter name ICU knows `name` by; nothing when ICU has no such converter.
std::optional<std::string> canonicalName(const std::string& name);
// True when `name` stands for UTF-8.
bool isUtf8(const std::string& name);

}  // namespace EncodingDetection
