// Field parsing of one delimited row: the quoting rules of the CSV dialect, UTF-8 repair of every
// field. Used for the header line, by TabularDataset::row and by type inference.
#include <cstring>

#include "engine/formats/TabularEngine.h"
#include "engine/core/Utf8.h"

namespace {
constexpr char kQuote = '"';

// Position of the next `delimiter` in [from, end), or end.
std::int64_t findDelimiter(std::string_view data, std::int64_t from, std::int64_t end, char delimiter) {
    if (from >= end) return end;
    const void* hit = std::memchr(data.data() + from, delimiter, static_cast<std::size_t>(end - from));
    return hit ? static_cast<const char*>(hit) - data.data() : end;
}
}  // namespace

namespace TabularEngine {

std::vector<std::string> parseDelimitedRow(std::string_view data, std::int64_t start, std::int64_t end,
                                           std::uint8_t delimiterByte, std::int64_t expectedColumns) {
    std::vector<std::string> fields;
    if (expectedColumns > 0) fields.reserve(static_cast<std::size_t>(expectedColumns));
    start = std::max<std::int64_t>(start, 0);
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(data.size()));
    if (start >= end) {
        if (expectedColumns > 0) fields.resize(static_cast<std::size_t>(expectedColumns));
        return fields;
    }
    const char delimiter = static_cast<char>(delimiterByte);
    thread_local std::string quoted;  // reused unescaping buffer for quoted fields

    std::int64_t p = start;
    while (true) {
        std::int64_t delimiterAt;
        if (data[p] == kQuote) {
            quoted.clear();
            std::int64_t i = p + 1;
            while (i < end) {
                if (data[i] == kQuote) {
                    if (i + 1 < end && data[i + 1] == kQuote) {
                        quoted.push_back(kQuote);
                        i += 2;
                        continue;
                    }
                    ++i;  // the closing quote
                    break;
                }
                quoted.push_back(data[i]);
                ++i;
            }
            fields.push_back(Utf8::repaired(quoted));
            delimiterAt = findDelimiter(data, i, end, delimiter);  // bytes after the quote are dropped
        } else {
            delimiterAt = findDelimiter(data, p, end, delimiter);
            fields.push_back(Utf8::repaired(data.substr(p, delimiterAt - p)));
        }
        if (delimiterAt >= end) break;
        if (delimiterAt == end - 1) {
            fields.emplace_back();  // a trailing delimiter ends with one empty field
            break;
        }
        p = delimiterAt + 1;
    }
    if (expectedColumns > 0 && static_cast<std::int64_t>(fields.size()) < expectedColumns) {
        fields.resize(static_cast<std::size_t>(expectedColumns));
    }
    return fields;
}

}  // namespace TabularEngine
