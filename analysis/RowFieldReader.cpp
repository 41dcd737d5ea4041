// Field cutting for the raw path, with the dialect's field rules (DelimitedDialect). Quoted fields
// with doubled quotes are unescaped back to back into one buffer per row.
#include "analysis/RowFieldReader.h"

#include "engine/core/DelimitedDialect.h"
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
    if (row.empty() || fieldLimit == 0) return;
    unquoted_.clear();
    unquoted_.reserve(row.size());  // unescaped text is never longer than the row, so views never move
    // The row lies in the dataset's buffer, whose padding allows the 16-byte search.
    DelimitedDialect::forEachField(row.data(), 0, row.size(), static_cast<char>(dataset_.delimiter),
                                   DelimitedDialect::PaddedSearch{}, [&](const DelimitedDialect::RawField& field) {
                                       if (field.escaped) {
                                           const std::size_t first = unquoted_.size();
                                           DelimitedDialect::appendUnescaped(unquoted_, field.content);
                                           fields_.emplace_back(unquoted_.data() + first, unquoted_.size() - first);
                                       } else {
                                           fields_.push_back(field.content);
                                       }
                                       return fields_.size() >= fieldLimit;
                                   });
}
