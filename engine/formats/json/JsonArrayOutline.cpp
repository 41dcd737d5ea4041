// Outline of a JSON array: one vectorised pass that tracks strings (with their escapes) and
// bracket depth, 64 bytes at a time, and cuts the array at its depth-1 commas. Only what lies
// outside the elements is judged here; the elements themselves are parsed later, one by one,
// and a document passes only when every element is valid JSON, so any fault the cuts could hide
// is still found.
#include "engine/formats/json/JsonArrayOutline.h"

#include <cstring>
#include <string>
#include <string_view>

#include <simdjson.h>

#include "engine/core/BitMasks.h"
#include "engine/formats/json/JsonArrayErrors.h"
#include "engine/formats/json/JsonTokenReader.h"
#include "engine/core/TabularEngineError.h"
#include "engine/core/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isJsonWhitespace(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

// The bytes of a 64-byte block the outline looks at, one bit each.
struct BlockMasks {
    std::uint64_t quotes;       // '"'
    std::uint64_t backslashes;  // '\\'
    std::uint64_t structure;    // '{', '[', '}', ']' and ','
};

inline BlockMasks classify(const char* block) {
    BlockMasks masks{0, 0, 0};
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i comma = _mm_set1_epi8(',');
    // '[' and ']' differ from '{' and '}' in bit 0x20 only, so one compare after setting it finds both.
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i openBrace = _mm_set1_epi8('{');
    const __m128i closeBrace = _mm_set1_epi8('}');
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const __m128i folded = _mm_or_si128(bytes, caseBit);
        const __m128i structure =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(folded, openBrace), _mm_cmpeq_epi8(folded, closeBrace)),
                         _mm_cmpeq_epi8(bytes, comma));
        const int shift = 16 * part;
        masks.quotes |=
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote))))
            << shift;
        masks.backslashes |=
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash))))
            << shift;
        masks.structure |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(structure)))
                           << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const char byte = block[i];
        masks.quotes |= static_cast<std::uint64_t>(byte == '"') << i;
        masks.backslashes |= static_cast<std::uint64_t>(byte == '\\') << i;
        const bool structure = byte == '{' || byte == '[' || byte == '}' || byte == ']' || byte == ',';
        masks.structure |= static_cast<std::uint64_t>(structure) << i;
    }
#endif
    return masks;
}

// Bits of the bytes that follow an odd-length run of backslashes, i.e. the escaped ones. `carry`
// is 1 when the previous block ended in such a run and is updated for the next block.
inline std::uint64_t escapedBytes(std::uint64_t backslashes, std::uint64_t& carry) {
    constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;
    backslashes &= ~carry;  // an escaped backslash starts no run
    const std::uint64_t followsEscape = (backslashes << 1) | carry;
    const std::uint64_t oddRunStarts = backslashes & ~kEvenBits & ~followsEscape;
    std::uint64_t runsFromEvenStarts = 0;
    carry = __builtin_add_overflow(oddRunStarts, backslashes, &runsFromEvenStarts) ? 1 : 0;
    return (kEvenBits ^ (runsFromEvenStarts << 1)) & followsEscape;
}

// Collects the elements between the depth-1 separators.
class ElementCutter {
public:
    ElementCutter(std::string_view data, std::uint64_t afterOpen, JsonArrayOutline& outline)
        : data_(data), sliceStart_(afterOpen), outline_(outline) {}

    // Handles the structural byte at `position` (outside strings). Returns false once the array
    // has closed; throws for a bracket that closes nothing.
    inline bool visit(std::uint64_t position) {
        const char byte = data_[position];
        if (byte == '{' || byte == '[') {
            ++depth_;
        } else if (byte == ',') {
            if (depth_ == 1) cut(position);
        } else if (--depth_ == 0) {
            if (byte != ']') throw JsonArrayErrors::invalidJson(simdjson::TAPE_ERROR);
            closedAt_ = position;
            if (!outline_.elements.empty() || !trimmed(sliceStart_, position).empty()) cut(position);
            return false;
        }
        return true;
    }

    bool closed() const { return closedAt_ != kOpen; }
    std::uint64_t closedAt() const { return closedAt_; }

private:
    static constexpr std::uint64_t kOpen = ~std::uint64_t{0};

    std::string_view trimmed(std::uint64_t start, std::uint64_t end) const {
        while (start < end && isJsonWhitespace(data_[start])) ++start;
        while (end > start && isJsonWhitespace(data_[end - 1])) --end;
        return data_.substr(start, end - start);
    }

    void cut(std::uint64_t separator) {
        const std::string_view element = trimmed(sliceStart_, separator);
        const auto start = static_cast<std::uint64_t>(element.data() - data_.data());
        outline_.elements.push_back({start, start + element.size()});
        sliceStart_ = separator + 1;
    }

    std::string_view data_;           // the whole input
    std::uint64_t sliceStart_;        // first byte after the last separator
    JsonArrayOutline& outline_;       // elements so far
    std::uint64_t depth_ = 1;         // brackets open, the array's own included
    std::uint64_t closedAt_ = kOpen;  // position of the array's closing bracket
};

// Outlines the array whose '[' is at `open`.
JsonArrayOutline outlineArray(std::string_view data, std::uint64_t open) {
    JsonArrayOutline outline;
    outline.elements.reserve(data.size() / 128);
    ElementCutter cutter(data, open + 1, outline);
    std::uint64_t escapeCarry = 0;
    std::uint64_t insideStringCarry = 0;  // all ones when the previous block ended inside a string

    auto scanBlock = [&](const char* block, std::uint64_t blockStart, std::uint64_t validBits) {
        BlockMasks masks = classify(block);
        const std::uint64_t escaped = escapedBytes(masks.backslashes & validBits, escapeCarry);
        const std::uint64_t quotes = masks.quotes & ~escaped & validBits;
        const std::uint64_t insideStrings = prefixXor(quotes) ^ insideStringCarry;
        insideStringCarry = static_cast<std::uint64_t>(static_cast<std::int64_t>(insideStrings) >> 63);
        std::uint64_t structure = masks.structure & ~insideStrings & validBits;
        while (structure != 0) {
            if (!cutter.visit(blockStart + static_cast<std::uint64_t>(__builtin_ctzll(structure)))) return false;
            structure &= structure - 1;
        }
        return true;
    };

    const std::uint64_t size = data.size();
    std::uint64_t position = open + 1;
    bool scanning = true;
    for (; scanning && position + 64 <= size; position += 64) {
        scanning = scanBlock(data.data() + position, position, ~std::uint64_t{0});
    }
    if (scanning && position < size) {
        char tail[64] = {};
        const std::uint64_t remaining = size - position;
        std::memcpy(tail, data.data() + position, remaining);
        scanBlock(tail, position, (std::uint64_t{1} << remaining) - 1);
    }
    if (!cutter.closed()) {
        throw JsonArrayErrors::invalidJson(insideStringCarry ? simdjson::UNCLOSED_STRING
                                                             : simdjson::INCOMPLETE_ARRAY_OR_OBJECT);
    }
    for (std::uint64_t after = cutter.closedAt() + 1; after < size; ++after) {
        if (!isJsonWhitespace(data[after])) throw JsonArrayErrors::invalidJson(simdjson::TRAILING_CONTENT);
    }
    if (outline.elements.empty()) throw TabularEngineError::emptyFile();
    return outline;
}

// Fails with the load error of a document whose top level is neither array nor object.
[[noreturn]] void rejectScalarDocument(std::string_view text) {
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::json_type type{};
    simdjson::error_code error =
        parser.iterate(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING).get(document);
    std::string repaired;
    if (error == simdjson::UTF8_ERROR) {
        repaired = Utf8::repaired(text);
        const std::size_t size = repaired.size();
        repaired.append(simdjson::SIMDJSON_PADDING, '\0');
        text = std::string_view(repaired.data(), size);
        error = parser.iterate(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING).get(document);
    }
    JsonArrayErrors::check(error);
    JsonArrayErrors::check(document.type().get(type));
    JsonArrayErrors::check(JsonTokenReader::scalarDocument(document, type, text));
    throw TabularEngineError::invalidFormat("Expected a JSON array of objects.");
}

}  // namespace

JsonArrayOutline outlineJsonArray(const ByteBuffer& input) {
    const std::string_view data = input.view();
    const std::uint64_t textStart = data.size() >= 3 && data.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    const std::size_t first = data.find_first_not_of(" \t\r\n", textStart);
    if (first == std::string_view::npos) throw JsonArrayErrors::invalidJson(simdjson::EMPTY);
    if (data[first] == '[') return outlineArray(data, first);
    if (data[first] == '{') {
        // A lone object is the array's only element; it is checked, trailing content included,
        // when it is rewritten.
        JsonArrayOutline outline;
        std::uint64_t end = data.size();
        while (isJsonWhitespace(data[end - 1])) --end;
        outline.elements.push_back({first, end});
        return outline;
    }
    rejectScalarDocument(data.substr(textStart));
}
