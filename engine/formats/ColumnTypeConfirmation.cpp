// The confirmation pass over every row: ranges of rows on every core, each going on from the
// sample's evidence, merged in range order. Delimited rows are read by DelimitedRowPass, which
// counts their fields in the same reading.
#include "engine/formats/ColumnTypeConfirmation.h"

#include "engine/core/parallel/ParallelRanges.h"
#include "engine/formats/ColumnEvidence.h"
#include "engine/formats/delimited/DelimitedRowPass.h"
#include "engine/formats/json/JsonLoading.h"

namespace {

using Evidence = std::vector<ColumnEvidence>;

// One past the last column whose type a further cell could still change.
std::size_t watchedColumnEnd(const Evidence& evidence) {
    std::size_t end = evidence.size();
    while (end > 0 && evidence[end - 1].settled()) --end;
    return end;
}

// JSON rows: decoded as the dataset decodes them, into cells reused from row to row. Rows that
// are not a valid JSON object (they show empty cells) are added to `invalid`, in row order.
void observeJsonRows(std::string_view data, const std::vector<std::string>& headers, const RowOffsets& offsets,
                     const RowLengths& lengths, std::size_t begin, std::size_t end, Evidence& evidence,
                     std::vector<std::int64_t>& invalid) {
    const std::size_t watchedEnd = watchedColumnEnd(evidence);
    std::vector<std::string> cells;
    for (std::size_t row = begin; row < end; ++row) {
        const auto start = static_cast<std::int64_t>(offsets[row]);
        if (!TabularEngine::parseJSONLRowInto(data, start, start + static_cast<std::int64_t>(lengths[row]), headers,
                                              cells)) {
            invalid.push_back(static_cast<std::int64_t>(row));
            continue;
        }
        for (std::size_t column = 0; column < watchedEnd; ++column) {
            if (!evidence[column].settled()) evidence[column].observeQuickly(cells[column]);
        }
    }
}

// The sample's evidence, then every row's on every core when `everyRow` or a column is still
// open; the rows that do not parse go to `invalid`.
Evidence jsonEvidence(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                      const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                      const RowLengths& rowLengths, bool everyRow, std::vector<std::int64_t>& invalid) {
    Evidence evidence = TabularEngine::sampledColumnEvidence(data, format, delimiter, headers, rowOffsets, rowLengths);
    // Without `everyRow`, a sample that saw every row of a small file, or columns that all
    // settled, leave nothing to read.
    const bool sampledEveryRow = rowOffsets.size() <= 200;
    if (!everyRow && (sampledEveryRow || watchedColumnEnd(evidence) == 0)) return evidence;
    struct Part {
        Evidence evidence;
        std::vector<std::int64_t> invalid;
    };
    const std::vector<Part> parts =
        ParallelRanges::map<Part>(rowOffsets.size(), [&](std::size_t begin, std::size_t end) {
            Part part{evidence, {}};
            observeJsonRows(data, headers, rowOffsets, rowLengths, begin, end, part.evidence, part.invalid);
            return part;
        });
    for (const Part& part : parts) {
        for (std::size_t column = 0; column < evidence.size(); ++column) evidence[column].merge(part.evidence[column]);
        invalid.insert(invalid.end(), part.invalid.begin(), part.invalid.end());
    }
    return evidence;
}

std::vector<ColumnType> decided(const Evidence& evidence) {
    std::vector<ColumnType> types;
    types.reserve(evidence.size());
    for (const ColumnEvidence& column : evidence) types.push_back(column.decide());
    return types;
}

}  // namespace

namespace TabularEngine {

std::vector<ColumnType> confirmedColumnTypes(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                                             const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                             const RowLengths& rowLengths) {
    if (headers.empty()) return {};
    if (rowOffsets.empty()) return std::vector<ColumnType>(headers.size(), ColumnType::string);
    if (format != TabularFormat::jsonl && format != TabularFormat::json) {
        return confirmDelimitedRows(data, delimiter, headers, rowOffsets, rowLengths).types;
    }

    std::vector<std::int64_t> invalid;
    return decided(jsonEvidence(data, format, delimiter, headers, rowOffsets, rowLengths, false, invalid));
}

ConfirmedJsonLines confirmJsonLines(std::string_view data, const std::vector<std::string>& headers,
                                    const RowOffsets& rowOffsets, const RowLengths& rowLengths) {
    ConfirmedJsonLines confirmed;
    if (headers.empty()) return confirmed;
    if (rowOffsets.empty()) {
        confirmed.types.assign(headers.size(), ColumnType::string);
        return confirmed;
    }
    confirmed.types = decided(
        jsonEvidence(data, TabularFormat::jsonl, ',', headers, rowOffsets, rowLengths, true, confirmed.invalidRows));
    return confirmed;
}

ConfirmedDelimitedRows confirmDelimitedRows(std::string_view data, std::uint8_t delimiter,
                                            const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                            const RowLengths& rowLengths) {
    Evidence sampled = sampledColumnEvidence(data, TabularFormat::csv, delimiter, headers, rowOffsets, rowLengths);
    DelimitedRowFacts facts = DelimitedRowPass::run(data, rowOffsets, rowLengths, static_cast<char>(delimiter),
                                                    headers.size(), std::move(sampled));
    ConfirmedDelimitedRows confirmed;
    confirmed.types =
        rowOffsets.empty() ? std::vector<ColumnType>(headers.size(), ColumnType::string) : decided(facts.evidence);
    confirmed.shapes = std::move(facts.shapes);
    return confirmed;
}

ConfirmedDelimitedRows confirmDelimitedRowsAfter(std::string_view data, std::uint8_t delimiter,
                                                 const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                                 const RowLengths& rowLengths, const PassedRows& passed) {
    if (passed.delimiter != delimiter || passed.headerFields != headers.size() || passed.rows > rowOffsets.size()) {
        return confirmDelimitedRows(data, delimiter, headers, rowOffsets, rowLengths);
    }
    // The passed rows' evidence started from nothing, the rest's from the sample: merged, every
    // row and the sample count, as in one pass from the sample.
    Evidence sampled = sampledColumnEvidence(data, TabularFormat::csv, delimiter, headers, rowOffsets, rowLengths);
    DelimitedRowFacts facts = passed.facts;
    DelimitedRowPass::append(
        facts, DelimitedRowPass::runRows(data, rowOffsets, rowLengths, passed.rows, rowOffsets.size(),
                                         static_cast<char>(delimiter), headers.size(), std::move(sampled)));
    DelimitedRowPass::markUnclosedLastRow(data, rowOffsets, rowLengths, static_cast<char>(delimiter), facts.shapes);
    ConfirmedDelimitedRows confirmed;
    confirmed.types =
        rowOffsets.empty() ? std::vector<ColumnType>(headers.size(), ColumnType::string) : decided(facts.evidence);
    confirmed.shapes = std::move(facts.shapes);
    return confirmed;
}

}  // namespace TabularEngine
