// Column filtering runs over ranges of rows on every core (ParallelRanges), each range with its
// own matchers and cell reader listing the rows that pass, and the lists are joined in range
// order. Only the filtered columns are read:
//  - delimited rows a batch at a time: each filter has DelimitedColumnLocator find its column in
//    the rows the filters before it left, from masks of delimiters and quotes, and only the fields
//    it leaves (a quote before them, a byte above 0x7F, a long row) go through the full reader;
//  - JSON rows one at a time, decoded once into reused cells. The filters that need a piece of
//    ASCII text in a cell first ask PlainSearchPrefilter whether the row's bytes can hold it,
//    which settles most rows of a selective filter without decoding.
// Nothing is allocated per row.
#include "engine/operations/ColumnFiltering.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>

#include "engine/formats/TabularEngine.h"
#include "engine/formats/delimited/DelimitedColumnLocator.h"
#include "engine/formats/delimited/DelimitedFieldReader.h"
#include "engine/formats/json/JsonLoading.h"
#include "engine/operations/ColumnFilterMatcher.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/PlainSearchPrefilter.h"
#include "engine/operations/RowFiltering.h"

namespace {
constexpr std::size_t kRowsAhead = 16;   // JSON rows of a list between a row's prefetch and its read
constexpr std::size_t kBatchRows = 512;  // delimited rows whose columns are located together
constexpr std::size_t kReserve = 2048;   // room for passing rows reserved per range

// One filter as one range applies it.
struct FilterStep {
    std::int64_t column;
    bool columnExists;  // a column outside the dataset has only empty cells
    std::unique_ptr<ColumnFilterMatcher> matcher;
    const PlainSearchPrefilter* prefilter;          // JSON rows: rules rows out by their bytes; may be null
    std::optional<DelimitedColumnLocator> locator;  // delimited rows
};

// The rows of entries [begin, end) of the list, delimited rows, that pass every step, in order.
// Each batch of rows goes through the steps in turn, each step keeping the rows that pass it for
// the next.
template <typename IndexAt>
RowIndices passingDelimitedRows(const TabularDataset& dataset, std::vector<FilterStep>& steps, std::size_t begin,
                                std::size_t end, IndexAt&& indexAt) {
    DelimitedFieldReader reader(dataset.data.view(), dataset.delimiter);
    const std::int64_t rowCount = dataset.rowCount();
    std::int64_t rows[kBatchRows];
    std::string_view fields[kBatchRows];
    bool passes[kBatchRows];
    RowIndices passing;
    passing.reserve(kReserve);
    for (std::size_t batch = begin; batch < end; batch += kBatchRows) {
        const std::size_t batchEnd = std::min(end, batch + kBatchRows);
        std::size_t active = 0;
        for (std::size_t position = batch; position < batchEnd; ++position) {
            const std::int64_t index = indexAt(position);
            if (index >= 0 && index < rowCount) rows[active++] = index;
        }
        for (FilterStep& step : steps) {
            if (active == 0) break;
            if (step.columnExists) {
                step.locator->locate(dataset.rowOffsets.data(), dataset.rowLengths.data(), rows, active, fields);
                step.matcher->matchLocated(fields, active, passes);
                for (std::size_t i = 0; i < active; ++i) {  // the fields the locator left: the full reader's
                    if (!DelimitedColumnLocator::isUnresolved(fields[i])) continue;
                    const auto row = static_cast<std::size_t>(rows[i]);
                    const std::uint64_t start = dataset.rowOffsets[row];
                    const std::uint64_t rowEnd =
                        std::min<std::uint64_t>(start + dataset.rowLengths[row], dataset.data.size());
                    passes[i] = step.matcher->matches(start < rowEnd ? reader.field(start, rowEnd, step.column).text
                                                                     : std::string_view());
                }
            } else {
                std::fill_n(passes, active, step.matcher->matches({}));
            }
            std::size_t kept = 0;
            for (std::size_t i = 0; i < active; ++i) {
                rows[kept] = rows[i];  // kept when it passes, overwritten when not: no branch to mispredict
                kept += passes[i] ? 1 : 0;
            }
            active = kept;
        }
        passing.insert(passing.end(), rows, rows + active);
        if (batch == begin) reserveAtMatchRate(passing, batchEnd - batch, end - begin);
    }
    return passing;
}

// Entries [begin, end) of the list, JSON rows: as passingDelimitedRows, one row at a time, each
// row decoded once when a step needs its cells.
template <typename IndexAt>
RowIndices passingJsonRows(const TabularDataset& dataset, std::vector<FilterStep>& steps, std::size_t begin,
                           std::size_t end, IndexAt&& indexAt, bool prefetch) {
    const std::int64_t rowCount = dataset.rowCount();
    RowCells cells;  // the decoded row, storage reused
    RowIndices passing;
    passing.reserve(kReserve);
    for (std::size_t position = begin; position < end; ++position) {
        if (prefetch && position + kRowsAhead < end) dataset.prefetchRow(indexAt(position + kRowsAhead));
        const std::int64_t index = indexAt(position);
        bool decoded = false;
        const bool passes =
            index >= 0 && index < rowCount && std::all_of(steps.begin(), steps.end(), [&](FilterStep& step) {
                if (step.prefilter && step.prefilter->check(index) == PlainSearchPrefilter::Verdict::noMatch)
                    return false;
                if (!step.columnExists) return step.matcher->matches({});
                if (!decoded) {
                    const std::uint64_t start = dataset.rowOffsets[static_cast<std::size_t>(index)];
                    const std::uint64_t rowEnd = std::min<std::uint64_t>(
                        start + dataset.rowLengths[static_cast<std::size_t>(index)], dataset.data.size());
                    if (rowEnd < start) {
                        cells.assign(dataset.headers.size(), std::string());
                    } else {
                        TabularEngine::parseJSONLRowInto(dataset.data.view(), static_cast<std::int64_t>(start),
                                                         static_cast<std::int64_t>(rowEnd), dataset.headers, cells);
                    }
                    decoded = true;
                }
                const auto column = static_cast<std::size_t>(step.column);
                return step.matcher->matches(column < cells.size() ? std::string_view(cells[column])
                                                                   : std::string_view());
            });
        if (passes) passing.push_back(index);
        if (position - begin + 1 == kMatchRateSample) reserveAtMatchRate(passing, kMatchRateSample, end - begin);
    }
    return passing;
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
        return allRowIndices(static_cast<std::size_t>(dataset.rowCount()));
    }
    // Prefilters hold no per-row state, so every range shares them. Only JSON rows, which must be
    // decoded to reach a cell, are prefiltered: a delimited row's field is located for less.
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

    const std::size_t count = within ? within->size() : static_cast<std::size_t>(dataset.rowCount());
    const auto indexAt = [&](std::size_t position) {
        return within ? (*within)[position] : static_cast<std::int64_t>(position);
    };
    std::vector<RowIndices> parts = ParallelRanges::map<RowIndices>(count, [&](std::size_t begin, std::size_t end) {
        std::vector<FilterStep> steps;
        for (std::size_t i : order) {
            const ColumnFilter& filter = filters[i];
            FilterStep& step = steps.emplace_back(
                FilterStep{filter.column, filter.column >= 0 && filter.column < dataset.columnCount(),
                           std::make_unique<ColumnFilterMatcher>(filter, typeOf(dataset, filter.column), caseSensitive,
                                                                 dataset.data.view()),
                           prefilters[i].get(), std::nullopt});
            if (delimited && step.columnExists)
                step.locator.emplace(dataset.data.view(), dataset.delimiter, filter.column,
                                     dataset.loadFacts.uniformFieldCount);
        }
        return delimited ? passingDelimitedRows(dataset, steps, begin, end, indexAt)
                         : passingJsonRows(dataset, steps, begin, end, indexAt, within.has_value());
    });
    return joinedRowParts(std::move(parts));
}

RowIndices filterDisplayedRows(const TabularDataset& dataset, const RowFilterQuery& query) {
    if (query.filters.empty()) return filterRowIndices(dataset, query.search, query.isRegex, query.caseSensitive);
    RowIndices rows = filterRowsByColumns(dataset, query.filters, query.caseSensitive);
    if (query.search.empty()) return rows;
    return filterRowIndicesWithin(dataset, query.search, query.isRegex, query.caseSensitive, rows);
}
