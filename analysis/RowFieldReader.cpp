// Field cutting for the raw path. The rules mirror the delimited row parser: a field that starts
// with a quote runs to the closing quote with "" read as one quote, and any bytes between the
// closing quote and the next delimiter are dropped; a trailing delimiter ends with one empty field.
#include "analysis/RowFieldReader.h"

#include <cstring>

#include "engine/core/Utf8.h"

RowFieldReader::RowFieldReader(const TabularDataset& dataset)
    : dataset_(dataset), columnCount_(dataset.headers.size()) {
    const bool delimited = dataset.format == TabularFormat::csv || dataset.format == TabularFormat::tsv;
    // Delimiters and quotes are ASCII, so fields of valid UTF-8 are valid too and need no repair.
    rawFields_ = delimited && Utf8::isValid(dataset.data.view());
    fields_.reserve(columnCount_);
}

std::span<const std::string_view> RowFieldReader::read(std::int64_t index, std::size_t fieldLimit) {
    fields_.clear();
    fieldLimit = std::min(fieldLimit, columnCount_);
    if (rawFields_) {
        splitDelimited(dataset_.rawRowView(index), fieldLimit);
    } else {
        decoded_ = dataset_.row(index);
        const std::size_t count = std::min(decoded_->size(), fieldLimit);
        for (std::size_t i = 0; i < count; ++i) fields_.emplace_back((*decoded_)[i]);
    }
    return fields_;
}

void RowFieldReader::splitDelimited(std::string_view row, std::size_t fieldLimit) {
    constexpr char kQuote = '"';
    const char delimiter = static_cast<char>(dataset_.delimiter);
    const std::size_t end = row.size();
    if (end == 0) return;
    unquoted_.clear();
    unquoted_.reserve(end);  // unescaped text is never longer than the row, so views never move
    const auto findDelimiter = [&](std::size_t from) {
        if (from >= end) return end;
        const void* hit = std::memchr(row.data() + from, delimiter, end - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - row.data()) : end;
    };

    std::size_t p = 0;
    while (fields_.size() < fieldLimit) {
        std::size_t delimiterAt;
        if (row[p] == kQuote) {
            const std::size_t first = unquoted_.size();
            std::size_t i = p + 1;
            while (i < end) {
                const void* hit = std::memchr(row.data() + i, kQuote, end - i);
                const std::size_t quoteAt = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - row.data()) : end;
                unquoted_.append(row.data() + i, quoteAt - i);
                i = quoteAt;
                if (i >= end) break;
                if (i + 1 < end && row[i + 1] == kQuote) {
                    unquoted_.push_back(kQuote);
                    i += 2;
                    continue;
                }
                ++i;  // the closing quote
                break;
            }
            fields_.emplace_back(unquoted_.data() + first, unquoted_.size() - first);
            delimiterAt = findDelimiter(i);
        } else {
            delimiterAt = findDelimiter(p);
            fields_.push_back(row.substr(p, delimiterAt - p));
        }
        if (delimiterAt >= end) break;
        if (delimiterAt == end - 1) {
            if (fields_.size() < fieldLimit) fields_.emplace_back();
            break;
        }
        p = delimiterAt + 1;
    }
}
