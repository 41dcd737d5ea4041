// Column filtering runs over ranges of rows on every core (ParallelRanges), each range with its
// own matchers and cell reader, marking each entry's verdict in one byte; the passing rows are
// then gathered in order, again on every core. Only the filtered columns
// are read: a delimited field straight from the bytes (from 64-byte masks of delimiters and
// quotes in the common case of no quote before it), JSON rows decoded once into reused cells.
// For JSON rows, the filters that need a piece of ASCII text in a cell first ask
// PlainSearchPrefilter whether the row's bytes can hold it, which settles most rows of a
// selective filter without decoding. Nothing is allocated per row.
#include "engine/operations/ColumnFiltering.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "engine/formats/TabularEngine.h"
#include "engine/formats/delimited/DelimitedFieldReader.h"
#include "engine/formats/json/JsonLoading.h"
#include "engine/operations/ColumnFilterMatcher.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/PlainSearchPrefilter.h"
#include "engine/operations/RowFiltering.h"

namespace {
constexpr std::size_t kRowsAhead = 16;  // rows of a list between a row's prefetch and its read

// The text of single cells of one row after another, as TabularDataset::row gives them.
class RowColumnReader {
public:
    explicit RowColumnReader(const TabularDataset& dataset) : dataset_(dataset) {
        if (dataset.format == TabularFormat::csv || dataset.format == TabularFormat::tsv) {
            fields_.emplace(dataset.data.view(), dataset.delimiter);
        }
    }

    // Whether a column's fields tend to end in their row's first 64 bytes, learnt from the rows
    // read: when they do not, trying that first costs more than it saves.
    class FirstBlockOdds {
    public:
        bool worthTrying() { return score_ > 0 || (++skipped_ & 63) == 0; }
        void record(bool found) { score_ = found ? std::min(score_ + 1, kTop) : std::max(score_ - 2, 0); }

    private:
        static constexpr int kTop = 16;
        int score_ = kTop;
        std::uint32_t skipped_ = 0;
    };

    // Cell `column` of row `index` (0 ≤ index < rowCount); lives until the next call.
    std::string_view cell(std::int64_t index, std::int64_t column, FirstBlockOdds& odds) {
        if (column < 0 || column >= dataset_.columnCount()) return {};
        const std::uint64_t byteCount = dataset_.data.size();
        const std::uint64_t start = dataset_.rowOffsets[static_cast<std::size_t>(index)];
        const std::uint64_t end =
            std::min<std::uint64_t>(start + dataset_.rowLengths[static_cast<std::size_t>(index)], byteCount);
        if (fields_) {
            std::string_view text;
            if (odds.worthTrying()) {
                const bool found = fields_->plainAsciiFieldInFirstBlock(start, end, column, text);
                odds.record(found);
                if (found) return text;
            }
            if (start >= end || fields_->plainAsciiField(start, end, column, text)) return text;
            return fields_->field(start, end, column).text;
        }
        if (decodedRow_ != index) {
            if (end < start) {
                jsonCells_.assign(dataset_.headers.size(), std::string());
            } else {
                TabularEngine::parseJSONLRowInto(dataset_.data.view(), static_cast<std::int64_t>(start),
                                                 static_cast<std::int64_t>(end), dataset_.headers, jsonCells_);
            }
            decodedRow_ = index;
        }
        const auto position = static_cast<std::size_t>(column);
        return position < jsonCells_.size() ? std::string_view(jsonCells_[position]) : std::string_view();
    }

private:
    const TabularDataset& dataset_;
    std::optional<DelimitedFieldReader> fields_;  // CSV and TSV
    RowCells jsonCells_;                          // the decoded JSON row, storage reused
    std::int64_t decodedRow_ = -1;                // the row jsonCells_ holds
};

// One filter as one range applies it.
struct FilterStep {
    std::int64_t column;
    std::unique_ptr<ColumnFilterMatcher> matcher;
    const PlainSearchPrefilter* prefilter;  // rules rows out by their bytes; may be null
    RowColumnReader::FirstBlockOdds odds{};
};

// The rows whose entries passed, in order, written on every core: `passCounts` holds how many
// passed in each range of ParallelRanges::boundaries(count).
template <typename IndexAt>
RowIndices gathered(const std::uint8_t* passed, const std::vector<std::size_t>& passCounts, std::size_t count,
                    IndexAt&& indexAt) {
    const std::vector<std::size_t> starts = ParallelRanges::boundaries(count);
    std::vector<std::size_t> at(passCounts.size() + 1, 0);
    for (std::size_t r = 0; r < passCounts.size(); ++r) at[r + 1] = at[r] + passCounts[r];
    RowIndices result(at.back());
    ParallelRanges::forEachIndex(passCounts.size(), [&](std::size_t r) {
        std::size_t next = at[r];
        for (std::size_t position = starts[r]; position < starts[r + 1]; ++position) {
            if (passed[position]) result[next++] = indexAt(position);
        }
    });
    return result;
}

ColumnType typeOf(const TabularDataset& dataset, std::int64_t column) {
    const auto position = static_cast<std::size_t>(column);
    return column >= 0 && position < dataset.columnTypes.size() ? dataset.columnTypes[position] : ColumnType::string;
}
}  // namespace

RowIndices filterRowsByColumns(const TabularDataset& dataset, const std::vector<ColumnFilter>& filters,
                               bool caseSensitive, std::optional<std::span<const std::int64_t>> within) {
    if (filters.empty()) {
        if (within) return RowIndices(within->begin(), within->end());
        RowIndices all(static_cast<std::size_t>(dataset.rowCount()));
        std::iota(all.begin(), all.end(), std::int64_t{0});
        return all;
    }
    // Prefilters hold no per-row state, so every range shares them. A delimited row's field is
    // found from its first bytes for less than scanning the whole row, so only JSON rows, which
    // must be decoded to reach a cell, are prefiltered.
    const bool delimited = dataset.format == TabularFormat::csv || dataset.format == TabularFormat::tsv;
    std::vector<std::unique_ptr<PlainSearchPrefilter>> prefilters;
    for (const ColumnFilter& filter : filters) {
        const ColumnFilterMatcher probe(filter, typeOf(dataset, filter.column), caseSensitive, {});
        const std::string& text = probe.requiredAsciiText();
        prefilters.push_back(text.empty() || delimited
                                 ? nullptr
                                 : std::make_unique<PlainSearchPrefilter>(dataset, text, !caseSensitive));
    }
    // Filters with a prefilter first: they settle rows without reading a cell.
    std::vector<std::size_t> order(filters.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return prefilters[i] != nullptr; });

    const std::int64_t rowCount = dataset.rowCount();
    const std::size_t count = within ? within->size() : static_cast<std::size_t>(rowCount);
    const auto indexAt = [&](std::size_t position) {
        return within ? (*within)[position] : static_cast<std::int64_t>(position);
    };
    // One byte per entry says whether it passes, and the passing rows are gathered afterwards:
    // lists of hits per range would grow by copies, or reserve room whose mapping and unmapping
    // costs more than the scan on many cores.
    std::unique_ptr<std::uint8_t[]> passed(new std::uint8_t[count]);
    const std::vector<std::size_t> passCounts =
        ParallelRanges::map<std::size_t>(count, [&](std::size_t begin, std::size_t end) {
            std::vector<FilterStep> steps;
            for (std::size_t i : order) {
                steps.push_back({filters[i].column,
                                 std::make_unique<ColumnFilterMatcher>(filters[i], typeOf(dataset, filters[i].column),
                                                                       caseSensitive, dataset.data.view()),
                                 prefilters[i].get()});
            }
            RowColumnReader reader(dataset);
            std::size_t passing = 0;
            for (std::size_t position = begin; position < end; ++position) {
                const std::int64_t index = indexAt(position);
                if (within && position + kRowsAhead < end) dataset.prefetchRow((*within)[position + kRowsAhead]);
                const bool passes =
                    index >= 0 && index < rowCount && std::all_of(steps.begin(), steps.end(), [&](FilterStep& step) {
                        if (step.prefilter && step.prefilter->check(index) == PlainSearchPrefilter::Verdict::noMatch)
                            return false;
                        return step.matcher->matches(reader.cell(index, step.column, step.odds));
                    });
                passed[position] = passes ? 1 : 0;
                passing += passes ? 1 : 0;
            }
            return passing;
        });
    return gathered(passed.get(), passCounts, count, indexAt);
}

RowIndices filterDisplayedRows(const TabularDataset& dataset, const RowFilterQuery& query) {
    if (query.filters.empty()) return filterRowIndices(dataset, query.search, query.isRegex, query.caseSensitive);
    RowIndices rows = filterRowsByColumns(dataset, query.filters, query.caseSensitive);
    if (query.search.empty()) return rows;
    return filterRowIndicesWithin(dataset, query.search, query.isRegex, query.caseSensitive, rows);
}
