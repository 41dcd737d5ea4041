// DelimitedFieldReader: reads fields of delimited rows straight from the raw bytes, with the
// dialect's rules (DelimitedDialect), as TabularEngine::parseDelimitedRow does, so that column
// extraction, sorting, statistics and cell-wise search see the texts TabularDataset::row would give without
// decoding whole rows or allocating per row.
//
// Unquoted fields and quoted fields without doubled quotes come back as views into the bytes;
// doubled quotes are unescaped, and invalid UTF-8 repaired, into buffers the reader reuses, so a
// returned view lives until the next call. One reader serves one thread.
//
//     DelimitedFieldReader reader(dataset.data.view(), dataset.delimiter);
//     DelimitedFieldReader::Field field = reader.field(start, end, 7);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/DelimitedDialect.h"

class DelimitedFieldReader {
public:
    struct Field {
        std::string_view text;  // the decoded field text
        bool inData;            // true when `text` points into the reader's data (or is empty)
    };

    // `data` must stay readable for ByteBuffer::kReadablePadding bytes past its end.
    DelimitedFieldReader(std::string_view data, std::uint8_t delimiter);

    // Field `column` (>= 0) of the row in bytes [start, end), end <= data size: the cell TabularDataset::row
    // holds at that position, or the empty text when the row has fewer fields.
    Field field(std::uint64_t start, std::uint64_t end, std::int64_t column);

    // Field `column` (>= 0) of the row in [start, end), end <= data size, into `text` (a view into
    // the data) when no quote byte comes before the field's end and the field is all ASCII, as
    // most fields are; false otherwise, and field() reads it by the full rules. A row with fewer
    // fields gives the empty text, as field() does. Reads 64 bytes at a time, without state.
    bool plainAsciiField(std::uint64_t start, std::uint64_t end, std::int64_t column, std::string_view& text) const;

    // Calls visit(text) for each cell TabularDataset::row gives for the row in [start, end), followed by an
    // empty text when the row is shorter than `expectedColumns`, until visit returns true.
    // Returns whether it did.
    template <typename Visit>
    bool anyCell(std::uint64_t start, std::uint64_t end, std::int64_t expectedColumns, Visit&& visit) {
        std::int64_t count = 0;
        const bool stopped =
            DelimitedDialect::forEachField(data_.data(), start, end, delimiter_, DelimitedDialect::PaddedSearch{},
                                           [&](const DelimitedDialect::RawField& field) {
                                               ++count;
                                               return visit(decoded(field).text);
                                           });
        return stopped || (count < expectedColumns && visit(std::string_view()));
    }

private:
    // Skips up to `count` fields from the field start `p` while no quote byte is in the way, 64
    // bytes at a time; returns the start of the next field and lowers `count` by the fields skipped.
    std::size_t skipFieldsFast(std::size_t p, std::size_t end, std::int64_t& count) const;
    // plainAsciiField for a row of at most 128 bytes.
    bool plainAsciiFieldOfShortRow(std::uint64_t start, std::uint64_t end, std::int64_t column,
                                   std::string_view& text) const;
    // The text of `field`: a view into the data, or into a reused buffer after unescaping.
    Field decoded(const DelimitedDialect::RawField& field);
    // `bytes` as valid UTF-8: itself, or a repaired copy in repaired_.
    Field validated(std::string_view bytes, bool inData);

    std::string_view data_;  // the dataset's bytes, padded past the end
    char delimiter_;         // ',', ';' or TAB
    std::string unescaped_;  // reused buffer for quoted fields with doubled quotes
    std::string repaired_;   // reused buffer for fields with invalid UTF-8
};
