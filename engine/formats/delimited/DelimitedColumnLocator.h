// DelimitedColumnLocator: one column's field in each of a batch of delimited rows, found from bit
// masks of the rows' delimiters and quotes: the quick reading a column filter does for every row.
// It reads what DelimitedFieldReader::plainAsciiField reads, with the same verdicts, but a batch at
// a time so that the rows' loads overlap, and with 256-bit masks and a bit-select instruction where
// the processor has them (checked once, at run time).
//
//     DelimitedColumnLocator locator(dataset.data.view(), dataset.delimiter, column);
//     locator.locate(dataset.rowOffsets.data(), dataset.rowLengths.data(), rows, count, fields);
//     for (i...) if (DelimitedColumnLocator::isUnresolved(fields[i])) ...read it with DelimitedFieldReader
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

class DelimitedColumnLocator {
public:
    // `data` must stay readable for ByteBuffer::kReadablePadding bytes past its end; column >= 0.
    // `uniformFieldCount`: the field count of every row, none holding a quote byte, when the
    // load found that (LoadFacts::uniformFieldCount); 0 when not.
    DelimitedColumnLocator(std::string_view data, std::uint8_t delimiter, std::int64_t column,
                           std::size_t uniformFieldCount = 0);

    // For each of `count` rows (row `rows[i]` starts at rowOffsets[rows[i]] and is rowLengths[rows[i]]
    // bytes long, cut at the data's end) sets fields[i] to the column's field when no quote byte comes
    // before the field's end and the field is all ASCII, or to the empty text when the row has fewer
    // fields and no quote; to an unresolved view otherwise, which DelimitedFieldReader::field reads.
    void locate(const std::uint64_t* rowOffsets, const std::uint32_t* rowLengths, const std::int64_t* rows,
                std::size_t count, std::string_view* fields) const;

    // True for a field locate() left to the full reader. Located fields, empty ones included,
    // always point into the data.
    static bool isUnresolved(std::string_view field) { return field.data() == nullptr; }

private:
    std::string_view data_;
    char delimiter_;
    std::int64_t column_;
    std::optional<std::uint64_t> fieldsAfter_;  // rows of a fixed field count: the fields after this column
};
