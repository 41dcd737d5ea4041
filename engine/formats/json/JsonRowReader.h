// JsonRowReader: reads the members of one stored JSON row in place, with a simdjson on-demand
// parser kept per thread, so decoding a row neither copies the file nor allocates once the
// thread's parser has grown to the longest row it has seen.
//
// The row's bytes are parsed where they lie. simdjson reads up to SIMDJSON_PADDING bytes past the
// end of its input; a dataset's buffer always has that many readable bytes after any row (the
// rest of the file, then ByteBuffer's zeroed padding), and on-demand parsing does not let those
// bytes change the result: stage 1 pads the last block itself, and an object that seems to close
// in the bytes past the end is rejected as unbalanced. Rows with invalid UTF-8 are parsed from a
// repaired per-thread copy instead.
//
//     error_code error = JsonRowReader::forEachMember(row, [&](std::string_view key, ondemand::value& value) {
//         return use(key, value);   // an error code stops the walk and is returned
//     });
#pragma once

#include <cstddef>
#include <string_view>

#include <simdjson.h>

#include "engine/formats/json/JsonTokenReader.h"

namespace JsonRowReader {

// Hands out this thread's parser with room for `length` bytes, and lets go of its memory again
// afterwards when the row was unusually long.
class ParserLease {
public:
    explicit ParserLease(std::size_t length);
    ~ParserLease();
    ParserLease(const ParserLease&) = delete;
    ParserLease& operator=(const ParserLease&) = delete;

    // Room for `length` bytes; MEMALLOC or CAPACITY when the parser cannot grow that far.
    simdjson::error_code reserve(std::size_t length);
    simdjson::ondemand::parser& parser() { return parser_; }

private:
    simdjson::ondemand::parser& parser_;  // this thread's parser
    std::size_t largest_ = 0;             // longest input reserved through this lease
};

// A copy of `bytes` with every invalid UTF-8 sequence replaced by U+FFFD, followed by
// SIMDJSON_PADDING zero bytes. Owned by this thread; valid until the next call on it.
std::string_view repairedCopy(std::string_view bytes);

// `bytes` itself, or, when a string in it escapes half of a surrogate pair on its own ("\ud800",
// which stands for no character and which the parser refuses), a copy in which each such escape
// reads "\ufffd", followed by SIMDJSON_PADDING zero bytes. The copy is owned by this thread and
// valid until the next call on it.
std::string_view withoutLoneSurrogates(std::string_view bytes);

// True when nothing follows the value the document has been read up to.
bool atDocumentEnd(simdjson::ondemand::document& document);

// Calls onMember(key, value) for each member of the JSON object in `bytes`, in input order, and
// returns the first error: the bytes' own (not JSON, not an object, trailing content) or one that
// onMember returns. `bytes` must stay readable for SIMDJSON_PADDING bytes past its end.
template <class OnMember>
simdjson::error_code forEachMember(std::string_view bytes, OnMember&& onMember) {
    namespace ondemand = simdjson::ondemand;
    bytes = withoutLoneSurrogates(bytes);
    ParserLease lease(bytes.size());
    simdjson::error_code error = lease.reserve(bytes.size());
    if (error) return error;
    ondemand::document document;
    error = lease.parser().iterate(bytes.data(), bytes.size(), bytes.size() + simdjson::SIMDJSON_PADDING).get(document);
    if (error == simdjson::UTF8_ERROR) {
        bytes = repairedCopy(bytes);
        if ((error = lease.reserve(bytes.size()))) return error;
        error =
            lease.parser().iterate(bytes.data(), bytes.size(), bytes.size() + simdjson::SIMDJSON_PADDING).get(document);
    }
    if (error) return error;
    ondemand::object object;
    if ((error = document.get_object().get(object))) return error;
    for (auto result : object) {
        if ((error = result.error())) return error;
        ondemand::field& field = result.value_unsafe();
        std::string_view key;
        if ((error = JsonTokenReader::key(field, key))) return error;
        if ((error = onMember(key, field.value()))) return error;
    }
    return atDocumentEnd(document) ? simdjson::SUCCESS : simdjson::TRAILING_CONTENT;
}

}  // namespace JsonRowReader
