// computeColumnStats: the profile of one column over a list of rows, in one pass
// over the column's texts (read straight from the raw bytes for delimited files) through a
// ColumnTally, followed by the summaries of what it kept.
//
// Values are grouped by their NFC form, which is text-order equality; each group remembers its
// first text as written, which is what the minimum, maximum and top values report (a later,
// canonically equal spelling never replaces an earlier one). The median is selected rather than
// fully sorted, which gives the same value.
//
// A list longer than one range (ParallelRanges) is tallied range by range on all cores and the
// tallies joined (joinedTallyFigures), which gives the figures of a single tally. A column whose
// values rarely repeat is instead dealt into value partitions that are tallied apart
// (partitionedTallyFigures), which spares the join a second pass over nearly every value.
#include "engine/operations/ColumnStatistics.h"

#include <algorithm>
#include <cmath>

#include <memory>

#include "engine/operations/ColumnTally.h"
#include "engine/operations/ColumnTallyMerge.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/ColumnTextScanner.h"

namespace {
// "Column N", N = column + 1, the name of a column past the headers. The successor of the
// largest index does not fit in 64 signed bits, so it is counted unsigned.
std::string virtualColumnName(std::int64_t column) {
    if (column < 0) return "Column " + std::to_string(column + 1);
    return "Column " + std::to_string(static_cast<std::uint64_t>(column) + 1);
}

constexpr std::size_t kTopValueCount = 5;  // entries in topValues at most
constexpr std::int64_t kMinimumBins = 4;   // histogram bin count bounds
constexpr std::int64_t kMaximumBins = 12;

// part / whole × 100, or 0 when whole is 0.
double percentage(std::int64_t part, std::int64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

// The bin of `value`: the truncated quotient clamped to [0, binCount − 1]. A quotient that is
// not a number (only when the span overflows to infinity) goes to the last bin.
std::int64_t binIndex(double value, double minimum, double width, std::int64_t binCount) {
    const double span = value - minimum;
    // Past the largest double the span is taken apart; the quotient itself is always finite.
    const double quotient = std::trunc(std::isfinite(span) ? span / width : value / width - minimum / width);
    if (std::isnan(quotient) || quotient >= static_cast<double>(binCount - 1)) return binCount - 1;
    if (quotient <= 0) return 0;
    return static_cast<std::int64_t>(quotient);
}

std::vector<HistogramBin> histogram(const HugeVector<double>& numbers, double minimum, double maximum,
                                    std::int64_t nonNullCount, std::int64_t totalRows) {
    const auto n = static_cast<std::int64_t>(numbers.size());
    auto makeBin = [&](std::int64_t id, double lower, double upper, std::int64_t count, bool inclusive) {
        return HistogramBin{
            id, lower, upper, count, percentage(count, nonNullCount), percentage(count, totalRows), inclusive};
    };
    if (minimum == maximum) return {makeBin(0, minimum, maximum, n, true)};

    const auto binCount = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::ceil(std::log2(static_cast<double>(n)) + 1)), kMinimumBins, kMaximumBins);
    // A range wider than the largest double (±1.7e308) is divided before it is subtracted, and
    // its bounds are computed at half scale, so that no bound overflows.
    const bool wide = !std::isfinite(maximum - minimum);
    const double width = wide ? maximum / static_cast<double>(binCount) - minimum / static_cast<double>(binCount)
                              : (maximum - minimum) / static_cast<double>(binCount);
    auto bound = [&](std::int64_t i) {
        const auto steps = static_cast<double>(i);
        return wide ? 2 * (minimum / 2 + steps * (width / 2)) : minimum + steps * width;
    };
    std::vector<std::int64_t> counts(static_cast<std::size_t>(binCount), 0);
    for (double value : numbers) ++counts[static_cast<std::size_t>(binIndex(value, minimum, width, binCount))];

    std::vector<HistogramBin> bins;
    bins.reserve(static_cast<std::size_t>(binCount));
    for (std::int64_t i = 0; i < binCount; ++i) {
        const bool last = i == binCount - 1;
        const double lower = bound(i);
        const double upper = last ? maximum : bound(i + 1);
        bins.push_back(makeBin(i, lower, upper, counts[static_cast<std::size_t>(i)], last));
    }
    return bins;
}

// Minimum, maximum, mean and median of the numbers (reordered in place); `sum` was taken in cell order.
void summarizeNumbers(HugeVector<double>& numbers, double sum, ColumnStats& stats) {
    const std::size_t n = numbers.size();
    const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
    stats.minNumeric = *low;
    stats.maxNumeric = *high;
    stats.mean = sum / static_cast<double>(n);
    if (!std::isfinite(sum) && std::isfinite(*low) && std::isfinite(*high)) {
        // The sum of finite numbers overflowed; their mean does not: add the shares instead.
        double mean = 0;
        for (double value : numbers) mean += value / static_cast<double>(n);
        stats.mean = mean;
    }
    const auto middle = numbers.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(numbers.begin(), middle, numbers.end());
    if (n % 2 == 1) {
        stats.median = *middle;
    } else {
        const double below = *std::max_element(numbers.begin(), middle);  // element n/2 − 1 of the sorted list
        stats.median = (below + *middle) * 0.5;
    }
}

std::vector<ValueFrequency> topValues(const TallyFigures& figures, std::int64_t totalRows) {
    std::vector<ValueFrequency> top;
    for (const auto& [value, count] : figures.top) {
        top.push_back({value, value, count, percentage(count, figures.nonNullCount), percentage(count, totalRows)});
    }
    return top;
}

// Calls visit(text, inData) for the texts of `column` at list positions [begin, end): the rows of
// `rowIndices`, or the rows begin … end − 1.
template <typename Visit>
void forEachTextIn(const TabularDataset& dataset, std::int64_t column,
                   std::optional<std::span<const std::int64_t>> rowIndices, std::size_t begin, std::size_t end,
                   Visit&& visit) {
    if (rowIndices) {
        forEachColumnText(dataset, column, rowIndices->subspan(begin, end - begin), visit);
    } else {
        forEachColumnText(dataset, column,
                          RowIndexRange{static_cast<std::int64_t>(begin), static_cast<std::int64_t>(end - begin)},
                          visit);
    }
}

constexpr std::size_t kDistinctSample = 8192;  // texts looked at to tell a column of mostly distinct values

// True when at least nine in ten of the first texts are distinct values: then range tallies
// would hold nearly every value once each and joining them would cost a second full pass.
bool looksMostlyDistinct(const TabularDataset& dataset, std::int64_t column,
                         std::optional<std::span<const std::int64_t>> rowIndices, std::size_t count) {
    ColumnTally sample(ColumnType::string, std::min(count, kDistinctSample));
    forEachTextIn(dataset, column, rowIndices, 0, std::min(count, kDistinctSample),
                  [&](std::string_view text, bool inData) { sample.add(text, inData); });
    sample.finish();
    return sample.nonNullCount() > 0 && sample.groupCount() * 10 >= static_cast<std::size_t>(sample.nonNullCount()) * 9;
}

// Tallies by value partition: each range's texts are dealt into partitions by their NFC form's
// hash (its numbers kept in cell order), then each partition is tallied on its own.
TallyFigures tallyByPartition(const TabularDataset& dataset, std::int64_t column, ColumnType type,
                              std::optional<std::span<const std::int64_t>> rowIndices, std::size_t count) {
    auto ranges = ParallelRanges::map<std::unique_ptr<DealtTexts>>(count, [&](std::size_t begin, std::size_t end) {
        auto dealt = std::make_unique<DealtTexts>(dataset.data.view(), isNumeric(type), end - begin);
        forEachTextIn(dataset, column, rowIndices, begin, end,
                      [&](std::string_view text, bool inData) { dealt->add(text, inData); });
        return dealt;
    });
    return partitionedTallyFigures(ranges, type, dataset.data.view(), kTopValueCount);
}

// The tally figures of `column` over `count` texts: the rows of `rowIndices`, or all rows.
TallyFigures tallyColumn(const TabularDataset& dataset, std::int64_t column, ColumnType type,
                         std::optional<std::span<const std::int64_t>> rowIndices, std::size_t count) {
    if (ParallelRanges::boundaries(count).size() > 2 && looksMostlyDistinct(dataset, column, rowIndices, count)) {
        return tallyByPartition(dataset, column, type, rowIndices, count);
    }
    auto ranges = ParallelRanges::map<std::unique_ptr<ColumnTally>>(count, [&](std::size_t begin, std::size_t end) {
        auto tally = std::make_unique<ColumnTally>(type, end - begin);
        forEachTextIn(dataset, column, rowIndices, begin, end,
                      [&](std::string_view text, bool inData) { tally->add(text, inData); });
        tally->finish();
        return tally;
    });
    return joinedTallyFigures(ranges, kTopValueCount);
}
}  // namespace

ColumnStats computeColumnStats(const TabularDataset& dataset, std::int64_t column,
                               std::optional<std::span<const std::int64_t>> rowIndices) {
    const std::vector<std::string>& headers = dataset.headers;
    const std::vector<ColumnType>& columnTypes = dataset.columnTypes;
    const std::int64_t rowCount = dataset.rowCount();
    ColumnStats stats;
    const bool inHeaders = column >= 0 && column < dataset.columnCount();
    stats.columnIndex = column;
    stats.columnName = inHeaders ? headers[static_cast<std::size_t>(column)] : virtualColumnName(column);
    if (column >= 0 && static_cast<std::size_t>(column) < columnTypes.size()) {
        stats.detectedType = columnTypes[static_cast<std::size_t>(column)];
    }

    // Without a list every row is examined, counted off rather than listed.
    stats.totalRows = rowIndices ? static_cast<std::int64_t>(rowIndices->size()) : rowCount;
    TallyFigures tally =
        tallyColumn(dataset, column, stats.detectedType, rowIndices, static_cast<std::size_t>(stats.totalRows));

    stats.nonNullCount = tally.nonNullCount;
    stats.nullCount = stats.totalRows - stats.nonNullCount;
    stats.nullPercentage = percentage(stats.nullCount, stats.totalRows);
    stats.uniqueCount = tally.groupCount;
    stats.minString = tally.smallest;
    stats.maxString = tally.largest;
    HugeVector<double>& numbers = tally.numbers;
    if (!numbers.empty()) {
        summarizeNumbers(numbers, tally.numberSum, stats);
        stats.histogramBins =
            histogram(numbers, *stats.minNumeric, *stats.maxNumeric, stats.nonNullCount, stats.totalRows);
    }
    stats.topValues = topValues(tally, stats.totalRows);
    stats.hasLeadingZeros = tally.hasLeadingZeros;
    return stats;
}
