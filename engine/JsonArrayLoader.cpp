// buildJSONArrayDataset: a JSON array of objects is parsed once, as a whole, and rewritten as
// JSON Lines (each object compact, keys sorted, one LF after it) into the buffer the dataset keeps.
// From then on the dataset reads rows exactly as a JSON Lines dataset does.
//
// The rows are written over the input buffer behind the parser, so memory at the peak is the
// input and simdjson's index of its structural characters (4 bytes each); the parser is gone
// before type inference runs.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/JsonHeaderCollector.h"
#include "engine/JsonRowReader.h"
#include "engine/JsonTokenReader.h"
#include "engine/JsonValueWriter.h"
#include "engine/TabularEngine.h"
#include "engine/TabularEngineError.h"
#include "engine/Utf8.h"

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;

namespace {

struct RewrittenArray {
    ByteBuffer data;                  // one compact object per line
    RowOffsets rowOffsets;            // start of each object's text
    RowLengths rowLengths;            // length of each object's text, LF excluded
    std::vector<std::string> headers; // union of the objects' keys
    std::size_t inputSize = 0;        // bytes of the buffer the rows were read from
};

TabularEngineError invalidJson(error_code error) {
    return TabularEngineError::invalidFormat(std::string("Invalid JSON: ") + simdjson::error_message(error));
}

void check(error_code error) {
    if (error != simdjson::SUCCESS) throw invalidJson(error);
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Checks a document whose top level is a string, number, true, false or null.
void checkScalarDocument(ondemand::document& document, ondemand::json_type type, std::string_view text) {
    switch (type) {
        case ondemand::json_type::string: {
            std::string_view value;
            check(document.get_string().get(value));
            return;
        }
        case ondemand::json_type::boolean: {
            bool value = false;
            check(document.get_bool().get(value));
            return;
        }
        case ondemand::json_type::null: {
            bool isNull = false;
            check(document.is_null().get(isNull));
            if (!isNull) throw invalidJson(simdjson::N_ATOM_ERROR);
            return;
        }
        default: {
            std::string_view token;
            check(document.raw_json_token().get(token));
            token = JsonTokenReader::trimTrailingWhitespace(token);
            if (!JsonTokenReader::isNumber(token) || trimmed(text) != token) throw invalidJson(simdjson::NUMBER_ERROR);
        }
    }
}

// Writes the rows over the input itself while it can: each object is written to a small scratch
// buffer and then copied to the front of the input, behind the parser, which never reads a byte
// twice. Compact output is never longer than the input it came from (an array adds at least a
// separator per object, which the LF replaces), so only "\/" escapes can catch up with the
// parser; if they would, the rows move to a buffer of their own.
class ArrayRewriter {
public:
    explicit ArrayRewriter(ByteBuffer& input) : input_(input) {
        const std::size_t expectedRows = input.size() / 128;
        result_.rowOffsets.reserve(expectedRows);
        result_.rowLengths.reserve(expectedRows);
    }

    // Writes `object`, which `document` is reading, as the next row.
    void addObject(ondemand::object& object, ondemand::document& document) {
        scratch_.truncate(0);
        check(writer_.writeObject(scratch_, object, &keys_));
        const std::size_t length = scratch_.size();
        if (length > TabularEngine::maximumRowLength()) {
            throw TabularEngineError::invalidFormat(
                "Object " + std::to_string(result_.rowOffsets.size() + 1) + " of the JSON array is longer than " +
                std::to_string(TabularEngine::maximumRowLength()) + " bytes, the longest row that can be indexed.");
        }
        if (!writer_.keysRepeated()) headers_.addSortedKeys(keys_);
        const std::size_t begin = separate_ ? separate_->size() : written_;
        if (!separate_ && written_ + length + 1 > readPosition(document)) moveToSeparateBuffer();
        if (separate_) {
            separate_->append(scratch_.view());
            separate_->push_back('\n');
        } else {
            std::memcpy(input_.mutableData() + written_, scratch_.data(), length);
            input_.mutableData()[written_ + length] = '\n';
            written_ += length + 1;
        }
        result_.rowOffsets.push_back(begin);
        result_.rowLengths.push_back(static_cast<std::uint32_t>(length));
    }

    // Reads past an element that is not an object, checking that it is valid JSON.
    void skipValue(ondemand::value& value) {
        scratch_.truncate(0);
        check(writer_.writeValue(scratch_, value));
    }

    std::size_t rowCount() const { return result_.rowOffsets.size(); }

    // The rows; the input buffer is moved into the result when they were written over it.
    RewrittenArray finish() && {
        if (headers_.empty()) throw TabularEngineError::invalidFormat("No object keys found in JSON array.");
        if (separate_) {
            result_.data = std::move(*separate_).finish();
        } else {
            input_.truncate(written_);
            result_.data = std::move(input_);
        }
        result_.headers = std::move(headers_).headers();
        return std::move(result_);
    }

private:
    // The offset in the input of the next token `document` will read, or the input's size at its end.
    std::size_t readPosition(ondemand::document& document) const {
        const char* location = nullptr;
        if (document.current_location().get(location) != simdjson::SUCCESS) return input_.size();
        return static_cast<std::size_t>(location - input_.data());
    }

    void moveToSeparateBuffer() {
        // Twice the input holds any output: only "\/" writes two bytes for one.
        separate_.emplace(2 * input_.size() + 1);
        separate_->append(input_.data(), written_);
    }

    ByteBuffer& input_;                   // the parsed document, overwritten from the front
    std::size_t written_ = 0;             // bytes of rows written over the input
    std::optional<JsonOutput> separate_;  // the rows, once they no longer fit behind the parser
    JsonOutput scratch_;                  // the object being written
    JsonValueWriter writer_;              // writes objects with sorted keys
    std::vector<std::string_view> keys_;  // keys of the object just written
    JsonHeaderCollector headers_;         // headers so far
    RewrittenArray result_;               // row index so far
};

// Asks for the input a few objects ahead of `element`: the parser reads it long after stage 1
// did, when it has left the caches, and huge pages keep the hardware prefetcher from following.
void prefetchAhead(ondemand::value& element) {
    constexpr std::size_t kDistance = 2048;
    const char* at = element.raw_json_token().data() + kDistance;
    for (int line = 0; line < 4; ++line) __builtin_prefetch(at + 64 * line);
}

// Parses `input` (an array of objects, or one object) and rewrites it as rows.
RewrittenArray rewriteAsJsonLines(ByteBuffer input) {
    std::string_view text = input.view();
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    ondemand::parser parser;
    ondemand::document document;
    error_code error = parser.iterate(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING).get(document);
    if (error == simdjson::UTF8_ERROR) {
        // Rare: parse a repaired copy, holding at most two copies of the file at any moment.
        std::string repaired = Utf8::repaired(text);
        input = ByteBuffer();
        input = ByteBuffer::copyOf(repaired);
        std::string().swap(repaired);
        text = input.view();
        error = parser.iterate(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING).get(document);
    }
    check(error);

    ondemand::json_type type{};
    check(document.type().get(type));
    ArrayRewriter rewriter(input);
    if (type == ondemand::json_type::array) {
        ondemand::array array;
        check(document.get_array().get(array));
        std::size_t elements = 0;
        for (auto result : array) {
            ondemand::value element;
            check(std::move(result).get(element));
            ++elements;
            prefetchAhead(element);
            ondemand::json_type elementType{};
            check(element.type().get(elementType));
            if (elementType == ondemand::json_type::object) {
                ondemand::object object;
                check(element.get_object().get(object));
                rewriter.addObject(object, document);
            } else {
                rewriter.skipValue(element);
            }
        }
        if (!JsonRowReader::atDocumentEnd(document)) throw invalidJson(simdjson::TRAILING_CONTENT);
        if (elements == 0) throw TabularEngineError::emptyFile();
        if (rewriter.rowCount() == 0) throw TabularEngineError::invalidFormat("JSON array contains no object elements.");
    } else if (type == ondemand::json_type::object) {
        ondemand::object object;
        check(document.get_object().get(object));
        rewriter.addObject(object, document);
        if (!JsonRowReader::atDocumentEnd(document)) throw invalidJson(simdjson::TRAILING_CONTENT);
    } else {
        checkScalarDocument(document, type, text);
        throw TabularEngineError::invalidFormat("Expected a JSON array of objects.");
    }
    const std::size_t inputSize = input.size();
    RewrittenArray result = std::move(rewriter).finish();
    result.inputSize = inputSize;
    return result;
}

}  // namespace

namespace TabularEngine {

DatasetPtr buildJSONArrayDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                                 double startTime) {
    RewrittenArray array = rewriteAsJsonLines(std::move(data));
    if (array.data.size() < array.inputSize / 4 * 3) {
        // Rows written over a roomy input (indented JSON) would keep all its pages.
        array.data = ByteBuffer::copyOf(array.data.view());
    }
    constexpr std::uint8_t kDelimiter = ',';
    std::vector<ColumnType> types = inferColumnTypes(array.data.view(), TabularFormat::json, kDelimiter,
                                                     array.headers, array.rowOffsets, array.rowLengths);
    const double parseDurationMs = (currentTimeSeconds() - startTime) * 1000.0;
    return std::make_shared<const TabularDataset>(std::move(array.data), std::move(fileURL), std::move(fileName),
                                                  TabularFormat::json, kDelimiter, std::move(array.headers),
                                                  std::move(types), std::move(array.rowOffsets),
                                                  std::move(array.rowLengths), parseDurationMs);
}

}  // namespace TabularEngine
