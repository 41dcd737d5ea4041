// buildJSONArrayDataset: a JSON array of objects is parsed once, as a whole, and rewritten as
// JSON Lines (each object compact, keys sorted, one LF after it) into the buffer the dataset keeps.
// From then on the dataset reads rows exactly as a JSON Lines dataset does.
//
// Memory at the peak is the input, simdjson's index of its structural characters (4 bytes each)
// and the output; the input and the parser are gone before type inference runs.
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

class ArrayRewriter {
public:
    explicit ArrayRewriter(std::size_t inputSize)
        // Every byte written stands for at least one input byte except the "\/" escape, and the LF
        // after a lone top-level object, so twice the input never has to grow. Capacity that is
        // never written costs address space only.
        : out_(2 * inputSize + 1) {
        const std::size_t expectedRows = inputSize / 128;
        result_.rowOffsets.reserve(expectedRows);
        result_.rowLengths.reserve(expectedRows);
    }

    // Writes `object` as the next row.
    void addObject(ondemand::object& object) {
        const std::size_t begin = out_.size();
        check(writer_.writeObject(out_, object, &keys_));
        const std::size_t length = out_.size() - begin;
        if (length > TabularEngine::maximumRowLength()) {
            throw TabularEngineError::invalidFormat(
                "Object " + std::to_string(result_.rowOffsets.size() + 1) + " of the JSON array is longer than " +
                std::to_string(TabularEngine::maximumRowLength()) + " bytes, the longest row that can be indexed.");
        }
        headers_.addSortedKeys(keys_);
        result_.rowOffsets.push_back(begin);
        result_.rowLengths.push_back(static_cast<std::uint32_t>(length));
        out_.push_back('\n');
    }

    // Reads past an element that is not an object, checking that it is valid JSON.
    void skipValue(ondemand::value& value) {
        discarded_.truncate(0);
        check(writer_.writeValue(discarded_, value));
    }

    std::size_t rowCount() const { return result_.rowOffsets.size(); }

    RewrittenArray finish() && {
        if (headers_.empty()) throw TabularEngineError::invalidFormat("No object keys found in JSON array.");
        result_.data = std::move(out_).finish();
        result_.headers = std::move(headers_).headers();
        return std::move(result_);
    }

private:
    JsonOutput out_;                      // the JSON Lines being written
    JsonOutput discarded_;                // where skipped elements are checked
    JsonValueWriter writer_;              // writes objects with sorted keys
    std::vector<std::string_view> keys_;  // keys of the object just written
    JsonHeaderCollector headers_;         // headers so far
    RewrittenArray result_;               // row index so far
};

// Parses `input` (an array of objects, or one object) and rewrites it; the input is released on return.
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
    ArrayRewriter rewriter(text.size());
    if (type == ondemand::json_type::array) {
        ondemand::array array;
        check(document.get_array().get(array));
        std::size_t elements = 0;
        for (auto result : array) {
            ondemand::value element;
            check(std::move(result).get(element));
            ++elements;
            ondemand::json_type elementType{};
            check(element.type().get(elementType));
            if (elementType == ondemand::json_type::object) {
                ondemand::object object;
                check(element.get_object().get(object));
                rewriter.addObject(object);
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
        rewriter.addObject(object);
        if (!JsonRowReader::atDocumentEnd(document)) throw invalidJson(simdjson::TRAILING_CONTENT);
    } else {
        checkScalarDocument(document, type, text);
        throw TabularEngineError::invalidFormat("Expected a JSON array of objects.");
    }
    return std::move(rewriter).finish();
}

}  // namespace

namespace TabularEngine {

DatasetPtr buildJSONArrayDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                                 double startTime) {
    RewrittenArray array = rewriteAsJsonLines(std::move(data));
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
