// columnValueCounts: a hash map of texts to counts per range of rows, merged in range order.
// Lookups go by string_view, so a row whose text was seen before allocates nothing.
#include "engine/operations/ColumnValueCounts.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/core/TextOrder.h"
#include "engine/core/UnicodeLowercaser.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/ColumnTextScanner.h"

namespace {
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using CountMap = std::unordered_map<std::string, std::int64_t, TextHash, std::equal_to<>>;

// The counts of one range; `overflow` once it holds more than the limit (the map is then partial).
struct RangeCounts {
    CountMap counts;
    bool overflow = false;
};

// Stops a range's scan from the inside: forEachColumnText has no early exit of its own.
struct RangeFull {};

template <typename Indices>
RangeCounts countRange(const TabularDataset& dataset, std::int64_t column, const Indices& indices, std::size_t limit) {
    RangeCounts result;
    try {
        forEachColumnText(dataset, column, indices, [&](std::string_view text, bool) {
            const auto found = result.counts.find(text);
            if (found != result.counts.end()) {
                ++found->second;
                return;
            }
            if (result.counts.size() >= limit) throw RangeFull{};
            result.counts.emplace(std::string(text), 1);
        });
    } catch (const RangeFull&) {
        result.overflow = true;
    }
    return result;
}

// The counts of `counts` with the texts a case-insensitive filter takes for one merged, each
// under its most frequent spelling.
std::vector<ValueCount> foldedCounts(const CountMap& counts) {
    struct Group {
        std::string spelling;
        std::int64_t spellingCount = 0;
        std::int64_t total = 0;
    };
    std::unordered_map<std::string, Group> groups;
    UnicodeLowercaser lowercaser;
    std::string nfc;
    for (const auto& [text, n] : counts) {
        std::string key;
        if (TextOrder::isAscii(text)) {
            key = text;
            for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        } else {
            key = std::string(TextOrder::nfcForm(lowercaser.lower(text), nfc));
        }
        Group& group = groups[key];
        group.total += n;
        if (n > group.spellingCount || (n == group.spellingCount && text < group.spelling)) {
            group.spelling = text;
            group.spellingCount = n;
        }
    }
    std::vector<ValueCount> values;
    values.reserve(groups.size());
    for (auto& [key, group] : groups) values.push_back({std::move(group.spelling), group.total});
    return values;
}
}  // namespace

std::optional<std::vector<ValueCount>> columnValueCounts(const TabularDataset& dataset, std::int64_t column,
                                                         std::optional<std::span<const std::int64_t>> rowIndices,
                                                         std::size_t limit, bool foldCase) {
    const std::size_t count = rowIndices ? rowIndices->size() : static_cast<std::size_t>(dataset.rowCount());
    const auto parts = ParallelRanges::map<RangeCounts>(count, [&](std::size_t begin, std::size_t end) -> RangeCounts {
        if (rowIndices) return countRange(dataset, column, rowIndices->subspan(begin, end - begin), limit);
        return countRange(dataset, column,
                          RowIndexRange{static_cast<std::int64_t>(begin), static_cast<std::int64_t>(end - begin)},
                          limit);
    });
    dataset.checkFileUnchanged();
    CountMap merged;
    for (const RangeCounts& part : parts) {
        if (part.overflow) return std::nullopt;
        for (const auto& [text, n] : part.counts) {
            merged[text] += n;
            if (merged.size() > limit) return std::nullopt;
        }
    }
    std::vector<ValueCount> values;
    if (foldCase) {
        values = foldedCounts(merged);
    } else {
        values.reserve(merged.size());
        for (auto& [text, n] : merged) values.push_back({text, n});
    }
    std::sort(values.begin(), values.end(), [](const ValueCount& a, const ValueCount& b) {
        return a.count != b.count ? a.count > b.count : a.value < b.value;
    });
    return values;
}
