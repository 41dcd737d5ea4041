// The per-thread row parser and the repaired copy used for rows with invalid UTF-8.
#include "engine/formats/json/JsonRowReader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Utf8.h"

namespace JsonRowReader {

namespace {
// Rows longer than this give their parser memory back when they are done: a thread that once
// decoded a huge row should not keep several times its size for the rest of its life.
constexpr std::size_t kRetainedCapacity = 16u << 20;
constexpr std::size_t kInitialCapacity = 4096;

simdjson::ondemand::parser& threadParser() {
    thread_local simdjson::ondemand::parser parser;
    return parser;
}

std::string& threadRepairBuffer() {
    thread_local std::string buffer;
    return buffer;
}

std::string& threadSurrogateBuffer() {
    thread_local std::string buffer;
    return buffer;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of the "\uXXXX" escape at `at`, or -1 when none stands there.
int escapedUnit(std::string_view bytes, std::size_t at) {
    if (at + 6 > bytes.size() || bytes[at] != '\\' || bytes[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(bytes[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls lone(at) for each "\uXXXX" escape at `at` that is half of a surrogate pair on its own.
template <class Lone>
void forEachLoneSurrogate(std::string_view bytes, Lone&& lone) {
    for (std::size_t at = bytes.find('\\'); at != std::string_view::npos; at = bytes.find('\\', at)) {
        const int unit = escapedUnit(bytes, at);
        if (unit < 0) {
            at += 2;  // another escape: its second byte is never the start of one
            continue;
        }
        if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(bytes, at + 6))) {
            at += 12;
            continue;
        }
        if (isHighSurrogate(unit) || isLowSurrogate(unit)) lone(at);
        at += 6;
    }
}
}  // namespace

ParserLease::ParserLease(std::size_t length) : parser_(threadParser()), largest_(length) {}

ParserLease::~ParserLease() {
    if (largest_ > kRetainedCapacity) {
        parser_ = simdjson::ondemand::parser();
        std::string().swap(threadRepairBuffer());
        std::string().swap(threadSurrogateBuffer());
    }
}

simdjson::error_code ParserLease::reserve(std::size_t length) {
    largest_ = std::max(largest_, length);
    if (parser_.capacity() >= length && parser_.capacity() > 0) return simdjson::SUCCESS;
    // Grow geometrically so a file of slowly lengthening rows reallocates only a few times.
    const std::size_t doubled = std::min(parser_.capacity() * 2, parser_.max_capacity());
    return parser_.allocate(std::max({length, doubled, kInitialCapacity}));
}

std::string_view repairedCopy(std::string_view bytes) {
    std::string& buffer = threadRepairBuffer();
    buffer.clear();
    Utf8::appendRepaired(buffer, bytes);
    const std::size_t size = buffer.size();
    buffer.append(simdjson::SIMDJSON_PADDING, '\0');
    return std::string_view(buffer.data(), size);
}

std::string_view withoutLoneSurrogates(std::string_view bytes) {
    if (std::memchr(bytes.data(), '\\', bytes.size()) == nullptr) return bytes;
    bool found = false;
    forEachLoneSurrogate(bytes, [&](std::size_t) { found = true; });
    if (!found) return bytes;
    std::string& buffer = threadSurrogateBuffer();
    buffer.assign(bytes);
    forEachLoneSurrogate(bytes, [&](std::size_t at) { buffer.replace(at + 2, 4, "fffd"); });
    buffer.append(simdjson::SIMDJSON_PADDING, '\0');
    return std::string_view(buffer.data(), bytes.size());
}

bool atDocumentEnd(simdjson::ondemand::document& document) {
    // current_location() reports OUT_OF_BOUNDS exactly when no token is left.
    const char* location = nullptr;
    return document.current_location().get(location) == simdjson::OUT_OF_BOUNDS;
}

}  // namespace JsonRowReader
