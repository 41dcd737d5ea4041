// Parallel rewrite of the elements of a JSON array into compact, key-sorted rows.
#include "engine/formats/json/JsonArrayRewriter.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string_view>

#include "engine/formats/json/JsonArrayErrors.h"
#include "engine/formats/json/JsonHeaderCollector.h"
#include "engine/formats/json/JsonOutput.h"
#include "engine/formats/json/JsonRowReader.h"
#include "engine/formats/json/JsonTokenReader.h"
#include "engine/formats/json/JsonValueWriter.h"
#include "engine/core/TabularEngineError.h"
#include "engine/core/parallel/ParallelRanges.h"

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;

namespace {

constexpr std::size_t kElementsPerThread = 16384;  // fewer per thread cost more to start than they save
constexpr std::size_t kMaxThreads = 8;

// Why a part stopped early.
struct Failure {
    std::size_t element;        // index of the element at fault
    error_code error;           // its JSON error, or SUCCESS when the object was too long
    std::size_t objectOrdinal;  // too long: 1-based position of the object within its part
};

// The rows of one contiguous run of elements.
struct Part {
    explicit Part(std::size_t capacity) : rows(capacity) {}

    JsonOutput rows;                   // the part's rows, each followed by LF
    RowOffsets rowOffsets;             // start of each row in `rows`
    RowLengths rowLengths;             // length of each row
    std::vector<std::string> headers;  // keys in the part's first-seen order
    std::optional<Failure> failure;    // set when the part stopped at a faulty element
    std::exception_ptr exception;      // set when the part ran out of memory or similar
};

// Parses one element and, when it is an object, appends it to `part` as a row.
class ElementWriter {
public:
    ElementWriter(Part& part, std::uint64_t maxRowLength) : part_(part), maxRowLength_(maxRowLength) {}

    // Returns false when the part has to stop at this element (part_.failure is set).
    bool write(std::string_view element, std::size_t index) {
        element = JsonRowReader::withoutLoneSurrogates(element);
        JsonRowReader::ParserLease lease(element.size());
        ondemand::document document;
        error_code error = lease.reserve(element.size());
        if (!error) {
            error = lease.parser()
                        .iterate(element.data(), element.size(), element.size() + simdjson::SIMDJSON_PADDING)
                        .get(document);
        }
        ondemand::json_type type{};
        if (!error) error = document.type().get(type);
        if (!error) error = writeDocument(document, type, element);
        const bool container = type == ondemand::json_type::object || type == ondemand::json_type::array;
        if (!error && container && !JsonRowReader::atDocumentEnd(document)) error = simdjson::TRAILING_CONTENT;
        if (error) {
            part_.failure = Failure{index, error, 0};
            return false;
        }
        if (type != ondemand::json_type::object) return true;

        const std::size_t length = scratch_.size();
        if (length > maxRowLength_) {
            part_.failure = Failure{index, simdjson::SUCCESS, part_.rowOffsets.size() + 1};
            return false;
        }
        if (!writer_.keysRepeated()) headers_.addSortedKeys(keys_);
        part_.rowOffsets.push_back(part_.rows.size());
        part_.rowLengths.push_back(static_cast<std::uint32_t>(length));
        part_.rows.append(scratch_.view());
        part_.rows.push_back('\n');
        return true;
    }

    std::vector<std::string> headers() && { return std::move(headers_).headers(); }

private:
    // Writes an object to scratch_, checks any other element.
    error_code writeDocument(ondemand::document& document, ondemand::json_type type, std::string_view text) {
        scratch_.truncate(0);
        if (type == ondemand::json_type::object) {
            ondemand::object object;
            if (error_code error = document.get_object().get(object)) return error;
            return writer_.writeObject(scratch_, object, &keys_);
        }
        if (type == ondemand::json_type::array) {
            ondemand::value value;
            if (error_code error = document.get_value().get(value)) return error;
            return writer_.writeValue(scratch_, value);
        }
        return JsonTokenReader::scalarDocument(document, type, text);
    }

    Part& part_;                          // where rows go
    std::uint64_t maxRowLength_;          // longest row allowed
    JsonValueWriter writer_;              // writes objects with sorted keys
    JsonOutput scratch_;                  // the element being written
    std::vector<std::string_view> keys_;  // keys of the object just written
    JsonHeaderCollector headers_;         // the part's headers so far
};

void rewritePart(std::string_view data, std::span<const JsonElementSpan> elements, std::size_t firstIndex,
                 std::uint64_t maxRowLength, Part& part) noexcept {
    try {
        part.rowOffsets.reserve(elements.size());
        part.rowLengths.reserve(elements.size());
        ElementWriter writer(part, maxRowLength);
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const JsonElementSpan& span = elements[i];
            if (!writer.write(data.substr(span.start, span.end - span.start), firstIndex + i)) break;
        }
        part.headers = std::move(writer).headers();
    } catch (...) {
        part.exception = std::current_exception();
    }
}

// The first element of each part: parts of about equal byte size, at least kElementsPerThread
// elements each, one per engine thread at most.
std::vector<std::size_t> partStarts(const HugeVector<JsonElementSpan>& elements) {
    const std::size_t hardware = EngineThreads::count();
    const std::size_t parts =
        std::clamp<std::size_t>(elements.size() / kElementsPerThread, 1, std::min(hardware, kMaxThreads));
    const std::uint64_t first = elements.front().start;
    const std::uint64_t bytes = elements.back().end - first;
    std::vector<std::size_t> starts{0};
    for (std::size_t part = 1; part < parts; ++part) {
        const std::uint64_t target = first + bytes / parts * part;
        const auto at =
            std::lower_bound(elements.begin(), elements.end(), target,
                             [](const JsonElementSpan& span, std::uint64_t offset) { return span.start < offset; });
        const auto index = static_cast<std::size_t>(at - elements.begin());
        if (index > starts.back() && index < elements.size()) starts.push_back(index);
    }
    return starts;
}

}  // namespace

std::optional<RewrittenJsonArray> rewriteJsonArray(ByteBuffer& input, const JsonArrayOutline& outline,
                                                   std::uint64_t maxRowLength) {
    const HugeVector<JsonElementSpan>& elements = outline.elements;
    const std::string_view data = input.view();
    const std::vector<std::size_t> starts = partStarts(elements);
    std::vector<Part> parts;
    parts.reserve(starts.size());
    for (std::size_t part = 0; part < starts.size(); ++part) {
        const std::size_t end = part + 1 < starts.size() ? starts[part + 1] : elements.size();
        // Rows are never longer than their input except for "\/" escapes, when the part grows.
        parts.emplace_back(elements[end - 1].end - elements[starts[part]].start + 64);
    }

    auto runPart = [&](std::size_t part) {
        const std::size_t end = part + 1 < starts.size() ? starts[part + 1] : elements.size();
        rewritePart(data, std::span(elements.data() + starts[part], end - starts[part]), starts[part], maxRowLength,
                    parts[part]);
    };
    ParallelRanges::forEachIndex(parts.size(), runPart);

    std::size_t objectsBefore = 0;
    for (const Part& part : parts) {
        if (part.exception) std::rethrow_exception(part.exception);
        if (part.failure) {
            if (part.failure->error == simdjson::UTF8_ERROR) return std::nullopt;
            if (part.failure->error != simdjson::SUCCESS) {
                throw JsonArrayErrors::invalidJson(part.failure->error, outline.elements[part.failure->element].start);
            }
            throw TabularEngineError::invalidFormat(
                "Object " + std::to_string(objectsBefore + part.failure->objectOrdinal) +
                " of the JSON array is longer than " + std::to_string(maxRowLength) +
                " bytes, the longest row that can be indexed.");
        }
        objectsBefore += part.rowOffsets.size();
    }
    if (objectsBefore == 0) throw TabularEngineError::invalidFormat("JSON array contains no object elements.");

    JsonHeaderCollector headers;
    for (const Part& part : parts) headers.addSortedKeys(part.headers);
    if (headers.empty()) throw TabularEngineError::invalidFormat("No object keys found in JSON array.");

    // Lay the parts end to end, over the input when they fit there.
    std::size_t total = 0;
    for (const Part& part : parts) total += part.rows.size();
    RewrittenJsonArray result;
    result.data = total <= input.size() ? std::move(input) : ByteBuffer::allocate(total);
    result.rowOffsets.reserve(objectsBefore);
    result.rowLengths.reserve(objectsBefore);
    std::size_t written = 0;
    for (Part& part : parts) {
        std::memcpy(result.data.mutableData() + written, part.rows.data(), part.rows.size());
        for (std::size_t row = 0; row < part.rowOffsets.size(); ++row) {
            result.rowOffsets.push_back(written + part.rowOffsets[row]);
            result.rowLengths.push_back(part.rowLengths[row]);
        }
        written += part.rows.size();
        part = Part(0);  // its memory goes back now, not at the end
    }
    result.data.truncate(written);
    result.headers = std::move(headers).headers();
    return result;
}
