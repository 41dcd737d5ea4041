// The per-thread row parser and the repaired copy used for rows with invalid UTF-8.
#include "engine/formats/json/JsonRowReader.h"

#include <algorithm>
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
}  // namespace

ParserLease::ParserLease(std::size_t length) : parser_(threadParser()), largest_(length) {}

ParserLease::~ParserLease() {
    if (largest_ > kRetainedCapacity) {
        parser_ = simdjson::ondemand::parser();
        std::string().swap(threadRepairBuffer());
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

bool atDocumentEnd(simdjson::ondemand::document& document) {
    // current_location() reports OUT_OF_BOUNDS exactly when no token is left.
    const char* location = nullptr;
    return document.current_location().get(location) == simdjson::OUT_OF_BOUNDS;
}

}  // namespace JsonRowReader
