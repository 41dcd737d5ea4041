// TabularDataset::computeColumnStats: the profile of one column over a list of rows, in one pass
// over the column's texts (read straight from the raw bytes for delimited files).
//
// Values are grouped by their NFC form, which is text-order equality; each group remembers its
// first text as written, which is what the minimum, maximum and top values report (a later,
// canonically equal spelling never replaces an earlier one). Minimum and maximum change only
// when a new group appears, so they cost one comparison per distinct value. The numbers are
// collected in cell order for the mean; the median is selected rather than fully sorted, which
// gives the same value.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/ColumnTextScanner.h"
#include "engine/NumberRule.h"
#include "engine/TabularDataset.h"
#include "engine/TabularEngine.h"
#include "engine/TextArena.h"
#include "engine/TextIndexTable.h"

namespace {
constexpr std::size_t kMapReserve = 4096;   // distinct values reserved for up front at most
constexpr std::size_t kTopValueCount = 5;   // entries in topValues at most
constexpr std::int64_t kMinimumBins = 4;    // histogram bin count bounds
constexpr std::int64_t kMaximumBins = 12;

struct ValueGroup {
    std::string_view nfc;            // the NFC form shared by the group (the map key)
    std::string_view first;          // the first text of the group as written
    std::int64_t count = 0;          // cells in the group
    std::optional<double> number;    // the NFC form's finite number (numeric columns only)
    bool leadingZero = false;        // the NFC form is a leading-zero numeric text
};

// The number of `text` when it is one and finite; infinity and NaN are dropped.
std::optional<double> finiteNumber(std::string_view text) {
    const std::optional<double> number = NumberRule::parse(text);
    return number && std::isfinite(*number) ? number : std::nullopt;
}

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

std::vector<ValueFrequency> topValues(const std::vector<ValueGroup>& groups, std::int64_t nonNullCount,
                                      std::int64_t totalRows) {
    std::vector<const ValueGroup*> order;
    order.reserve(groups.size());
    for (const ValueGroup& group : groups) order.push_back(&group);
    const std::size_t keep = std::min(kTopValueCount, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
                      [](const ValueGroup* x, const ValueGroup* y) {
                          return x->count != y->count ? x->count > y->count : x->nfc < y->nfc;
                      });
    std::vector<ValueFrequency> top;
    top.reserve(keep);
    for (std::size_t i = 0; i < keep; ++i) {
        const ValueGroup& group = *order[i];
        const std::string value(group.first);
        top.push_back({value, value, group.count, percentage(group.count, nonNullCount),
                       percentage(group.count, totalRows)});
    }
    return top;
}
}  // namespace

ColumnStats TabularDataset::computeColumnStats(std::int64_t column,
                                               std::optional<std::span<const std::int64_t>> rowIndices) const {
    ColumnStats stats;
    const bool inHeaders = column >= 0 && column < columnCount();
    stats.columnIndex = column;
    stats.columnName = inHeaders ? headers[static_cast<std::size_t>(column)] : "Column " + std::to_string(column + 1);
    if (column >= 0 && static_cast<std::size_t>(column) < columnTypes.size()) {
        stats.detectedType = columnTypes[static_cast<std::size_t>(column)];
    }

    RowIndices allRows;
    if (!rowIndices) {
        allRows.resize(static_cast<std::size_t>(rowCount()));
        std::iota(allRows.begin(), allRows.end(), std::int64_t{0});
    }
    const std::span<const std::int64_t> indices = rowIndices ? *rowIndices : std::span<const std::int64_t>(allRows);
    stats.totalRows = static_cast<std::int64_t>(indices.size());

    const bool numeric = isNumeric(stats.detectedType);
    TextIndexTable groupOfText(std::min(indices.size(), kMapReserve));  // NFC form → index in groups
    std::vector<ValueGroup> groups;
    std::vector<std::string_view> keys;  // groups[i].nfc, packed for the table's comparisons
    HugeVector<double> numbers;
    if (numeric) numbers.reserve(indices.size());
    double sum = 0;
    bool leadingZeros = stats.detectedType == ColumnType::idLeadingZero;
    std::size_t smallestIndex = 0, largestIndex = 0;
    TextArena arena;
    std::string nfcBuffer;

    // Per-text work (number parse, leading-zero test) is done once per group on its NFC form and
    // reused for every later text that is byte-equal to that form, i.e. already NFC.
    forEachColumnText(*this, column, indices, [&](std::string_view text, bool inData) {
        if (text.empty()) return;
        ++stats.nonNullCount;
        const std::string_view nfc = TextOrder::nfcForm(text, nfcBuffer);
        const bool textIsNFC = nfc.data() == text.data();
        const auto newIndex = static_cast<std::uint32_t>(groups.size());
        std::uint32_t index = groupOfText.findOrInsert(nfc, newIndex, [&](std::uint32_t i) { return keys[i]; });
        if (index != TextIndexTable::kAbsent) {
            ++groups[index].count;
        } else {
            // The table refers to the new group by index: store its key before the next lookup.
            // Keys are always copied: packed together they stay in cache during lookups, where
            // views into the file's bytes would cost a cache miss per comparison.
            index = newIndex;
            const std::string_view key = arena.store(nfc);
            const std::string_view first = textIsNFC ? key : (inData ? text : arena.store(text));
            keys.push_back(key);
            groups.push_back({key, first, 1, numeric ? finiteNumber(key) : std::nullopt,
                              TabularEngine::isLeadingZeroNumeric(key)});
            // Only a new group can move the minimum or the maximum; ties keep the earlier text.
            if (index == 0 || key < groups[smallestIndex].nfc) smallestIndex = index;
            if (index == 0 || key > groups[largestIndex].nfc) largestIndex = index;
        }
        const ValueGroup& group = groups[index];
        if (!leadingZeros) leadingZeros = textIsNFC ? group.leadingZero : TabularEngine::isLeadingZeroNumeric(text);
        if (numeric) {
            const std::optional<double> number = textIsNFC ? group.number : finiteNumber(text);
            if (number) {
                numbers.push_back(*number);
                sum += *number;
            }
        }
    });

    stats.nullCount = stats.totalRows - stats.nonNullCount;
    stats.nullPercentage = percentage(stats.nullCount, stats.totalRows);
    stats.uniqueCount = static_cast<std::int64_t>(groups.size());
    if (!groups.empty()) {
        stats.minString = std::string(groups[smallestIndex].first);
        stats.maxString = std::string(groups[largestIndex].first);
    }
    if (!numbers.empty()) {
        summarizeNumbers(numbers, sum, stats);
        stats.histogramBins =
            histogram(numbers, *stats.minNumeric, *stats.maxNumeric, stats.nonNullCount, stats.totalRows);
    }
    stats.topValues = topValues(groups, stats.nonNullCount, stats.totalRows);
    stats.hasLeadingZeros = leadingZeros;
    return stats;
}
