// computeColumnStats: the profile of one column over a list of rows, in one pass
// over the column's texts (read straight from the raw bytes for delimited files) through a
// ColumnTally, followed by the summaries of what it kept.
//
// Values are grouped by their NFC form, which is text-order equality; each group remembers its
// first text as written, which is what the minimum, maximum and top values report (a later,
// canonically equal spelling never replaces an earlier one). The median is selected rather than
// fully sorted, which gives the same value.
#include "engine/operations/ColumnStatistics.h"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "engine/operations/ColumnTally.h"
#include "engine/operations/ColumnTextScanner.h"

namespace {
constexpr std::size_t kTopValueCount = 5;   // entries in topValues at most
constexpr std::int64_t kMinimumBins = 4;    // histogram bin count bounds
constexpr std::int64_t kMaximumBins = 12;

// part / whole × 100, or 0 when whole is 0.
double percentage(std::int64_t part, std::int64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

// The bin of `value`: the truncated quotient clamped to [0, binCount − 1]. A quotient that is
// not a number (only when the span overflows to infinity) goes to the last bin.
std::int64_t binIndex(double value, double minimum, double width, std::int64_t binCount) {
    const double quotient = std::trunc((value - minimum) / width);
    if (std::isnan(quotient) || quotient >= static_cast<double>(binCount - 1)) return binCount - 1;
    if (quotient <= 0) return 0;
    return static_cast<std::int64_t>(quotient);
}

std::vector<HistogramBin> histogram(const HugeVector<double>& numbers, double minimum, double maximum,
                                    std::int64_t nonNullCount, std::int64_t totalRows) {
    const auto n = static_cast<std::int64_t>(numbers.size());
    auto makeBin = [&](std::int64_t id, double lower, double upper, std::int64_t count, bool inclusive) {
        return HistogramBin{id, lower, upper, count, percentage(count, nonNullCount), percentage(count, totalRows),
                            inclusive};
    };
    if (minimum == maximum) return {makeBin(0, minimum, maximum, n, true)};

    const auto binCount = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::ceil(std::log2(static_cast<double>(n)) + 1)), kMinimumBins, kMaximumBins);
    const double width = (maximum - minimum) / static_cast<double>(binCount);
    std::vector<std::int64_t> counts(static_cast<std::size_t>(binCount), 0);
    for (double value : numbers) ++counts[static_cast<std::size_t>(binIndex(value, minimum, width, binCount))];

    std::vector<HistogramBin> bins;
    bins.reserve(static_cast<std::size_t>(binCount));
    for (std::int64_t i = 0; i < binCount; ++i) {
        const bool last = i == binCount - 1;
        const double lower = minimum + static_cast<double>(i) * width;
        const double upper = last ? maximum : minimum + static_cast<double>(i + 1) * width;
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
    const auto middle = numbers.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(numbers.begin(), middle, numbers.end());
    if (n % 2 == 1) {
        stats.median = *middle;
    } else {
        const double below = *std::max_element(numbers.begin(), middle);  // element n/2 − 1 of the sorted list
        stats.median = (below + *middle) * 0.5;
    }
}

std::vector<ValueFrequency> topValues(const ColumnTally& tally, std::int64_t totalRows) {
    std::vector<ValueFrequency> top;
    for (std::uint32_t group : tally.mostFrequentGroups(kTopValueCount)) {
        const std::string value(tally.spelling(group));
        const std::int64_t count = tally.count(group);
        top.push_back({value, value, count, percentage(count, tally.nonNullCount()), percentage(count, totalRows)});
    }
    return top;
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
    stats.columnName = inHeaders ? headers[static_cast<std::size_t>(column)] : "Column " + std::to_string(column + 1);
    if (column >= 0 && static_cast<std::size_t>(column) < columnTypes.size()) {
        stats.detectedType = columnTypes[static_cast<std::size_t>(column)];
    }

    // Without a list every row is examined, counted off rather than listed.
    ColumnTally tally(stats.detectedType, rowIndices ? rowIndices->size() : static_cast<std::size_t>(rowCount));
    const auto add = [&](std::string_view text, bool inData) { tally.add(text, inData); };
    if (rowIndices) {
        stats.totalRows = static_cast<std::int64_t>(rowIndices->size());
        forEachColumnText(dataset, column, *rowIndices, add);
    } else {
        stats.totalRows = rowCount;
        forEachColumnText(dataset, column, std::views::iota(std::int64_t{0}, rowCount), add);
    }
    tally.finish();

    stats.nonNullCount = tally.nonNullCount();
    stats.nullCount = stats.totalRows - stats.nonNullCount;
    stats.nullPercentage = percentage(stats.nullCount, stats.totalRows);
    stats.uniqueCount = static_cast<std::int64_t>(tally.groupCount());
    if (tally.groupCount() != 0) {
        stats.minString = std::string(tally.spelling(tally.smallestGroup()));
        stats.maxString = std::string(tally.spelling(tally.largestGroup()));
    }
    HugeVector<double>& numbers = tally.numbers();
    if (!numbers.empty()) {
        summarizeNumbers(numbers, tally.numberSum(), stats);
        stats.histogramBins =
            histogram(numbers, *stats.minNumeric, *stats.maxNumeric, stats.nonNullCount, stats.totalRows);
    }
    stats.topValues = topValues(tally, stats.totalRows);
    stats.hasLeadingZeros = tally.hasLeadingZeros();
    return stats;
}
