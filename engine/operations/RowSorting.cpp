// sortedRowIndices: a stable sort of row indices by one column.
//
// Every text is read and classified once, into a compact 12-byte record (sort key, position in
// the input list), before anything is compared:
//  - a number becomes an order-preserving 64-bit key with the direction folded in. NaN sorts
//    after every other number and before the cells that are not numbers, in both directions;
//  - a text becomes its rank among the column's distinct texts: distinct NFC forms are collected
//    in a hash table and sorted once (byte order of NFC is the text order), so a million cells
//    with a few distinct values cost a few comparisons, not millions.
// The records are then radix-sorted, which is stable: ties keep the input order. Where ties must
// follow row indices instead (equal numbers, equal texts of a text column) and the input is not
// in ascending row order, a comparison sort on (key, row) runs instead.
//
// A list longer than one range (ParallelRanges) is read on all cores, each range with its own
// ranker; the ranges' distinct texts are then ranked together, and the records sorted by the
// parallel radix sort (stable), or, where ties follow rows of an unordered list, by oneTBB's
// parallel sort on (key, row, position), a total order.
#include "engine/operations/RowSorting.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <numeric>

#include <memory>

#include "engine/operations/ColumnTextScanner.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/core/NumberRule.h"
#include "engine/operations/NumberSortKey.h"
#include "engine/operations/RadixSort.h"
#include "engine/operations/TextArena.h"
#include "engine/operations/TextIndexTable.h"

namespace {
constexpr std::size_t kRadixThreshold = 256;    // below this many records a comparison sort is cheaper
constexpr std::size_t kDistinctReserve = 4096;  // distinct texts the table makes room for up front

// Packed to 12 bytes: the radix sort moves every record several times, so size is time.
#pragma pack(push, 1)
struct SortRecord {
    std::uint64_t key;       // number key or text rank, direction applied
    std::uint32_t position;  // position of the entry in the input list
};
#pragma pack(pop)
static_assert(sizeof(SortRecord) == 12);

// A key whose unsigned order is the numeric order (ascending) or its reverse; NaN gets the
// largest key in both directions, which no number reaches.
std::uint64_t numberKey(double value, bool ascending) { return numberSortKey(value, ascending, UINT64_MAX); }

// Distinct texts by NFC form. `add` returns a text's distinct number; `finish` turns the
// distinct numbers into ranks in text order.
class TextRanker {
public:
    explicit TextRanker(std::size_t expected) : table_(std::min(expected, kDistinctReserve)) {}

    std::uint32_t add(std::string_view text) {
        const std::string_view nfc = TextOrder::nfcForm(text, buffer_);
        const auto next = static_cast<std::uint32_t>(keys_.size());
        const std::uint32_t found = table_.findOrInsert(nfc, next, [&](std::uint32_t i) { return keys_[i]; });
        if (found != TextIndexTable::kAbsent) return found;
        keys_.push_back(arena_.store(nfc));
        return next;
    }

    // rank[distinct] for ascending order, or reversed for descending.
    std::vector<std::uint32_t> finish(bool ascending) const {
        std::vector<std::uint32_t> order(keys_.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) { return keys_[x] < keys_[y]; });
        std::vector<std::uint32_t> rank(keys_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            rank[order[i]] = static_cast<std::uint32_t>(ascending ? i : order.size() - 1 - i);
        }
        return rank;
    }

    // NFC form of each distinct number.
    const std::vector<std::string_view>& keys() const { return keys_; }

private:
    TextIndexTable table_;                // NFC form → distinct number
    std::vector<std::string_view> keys_;  // NFC form of each distinct number, in the arena
    TextArena arena_;                     // owns the keys
    std::string buffer_;                  // reused for normalising
};

// Sorts records by key; equal keys keep their input order (`tieByRow` false) or follow the row
// indices (`tieByRow` true).
void sortRecords(HugeVector<SortRecord>& records, std::span<const std::int64_t> from, bool tieByRow) {
    const bool stableIsEnough = !tieByRow || std::is_sorted(from.begin(), from.end());
    if (stableIsEnough && records.size() >= kRadixThreshold) {
        radixSortByKey(records);
        return;
    }
    std::sort(records.begin(), records.end(), [&](const SortRecord& x, const SortRecord& y) {
        if (x.key != y.key) return x.key < y.key;
        return tieByRow ? from[x.position] < from[y.position] : x.position < y.position;
    });
}

// Appends the row index of every record. When `from` is one ascending run of consecutive rows
// (all rows, the common case) the row is computed, sparing a random read of `from` per record.
bool isConsecutiveRun(std::span<const std::int64_t> from) {
    return !from.empty() && from.back() - from.front() == static_cast<std::int64_t>(from.size()) - 1 &&
           std::adjacent_find(from.begin(), from.end(), [](std::int64_t x, std::int64_t y) { return y != x + 1; }) ==
               from.end();
}

void appendRows(RowIndices& result, const HugeVector<SortRecord>& records, std::span<const std::int64_t> from) {
    if (isConsecutiveRun(from)) {
        for (const SortRecord& record : records) result.push_back(from.front() + record.position);
    } else {
        for (const SortRecord& record : records) result.push_back(from[record.position]);
    }
}

// Ranks the texts of `records` (whose keys hold distinct numbers) and sorts them.
void sortTexts(HugeVector<SortRecord>& records, const TextRanker& ranker, std::span<const std::int64_t> from,
               bool ascending, bool tieByRow) {
    const std::vector<std::uint32_t> rank = ranker.finish(ascending);
    for (SortRecord& record : records) record.key = rank[static_cast<std::size_t>(record.key)];
    sortRecords(records, from, tieByRow);
}

// What one range [begin, end) of the input list read. Its records lie in the same slice of one
// array shared by all ranges (positions counted in the whole list): numbers from the front of the
// slice, texts (keyed by distinct numbers of `ranker`) from the back, in reverse.
struct RangeRecords {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t numberCount = 0;
    std::unique_ptr<TextRanker> ranker;
};

// Reads the list's cells in ranges on all cores into `slices` (one record per entry): numbers
// become number keys when `numeric`, everything else distinct-text numbers of its range's ranker.
std::vector<RangeRecords> readRanges(const TabularDataset& dataset, std::span<const std::int64_t> from,
                                     std::int64_t column, bool ascending, bool numeric,
                                     HugeVector<SortRecord>& slices) {
    return ParallelRanges::map<RangeRecords>(from.size(), [&](std::size_t begin, std::size_t end) {
        RangeRecords range{begin, end, 0, std::make_unique<TextRanker>(numeric ? 0 : end - begin)};
        auto position = static_cast<std::uint32_t>(begin);
        std::size_t textEnd = end;
        forEachColumnText(dataset, column, from.subspan(begin, end - begin), [&](std::string_view text, bool) {
            if (numeric) {
                if (const std::optional<double> number = NumberRule::parse(text)) {
                    slices[begin + range.numberCount++] = {numberKey(*number, ascending), position++};
                    return;
                }
            }
            slices[--textEnd] = {range.ranker->add(text), position++};
        });
        return range;
    });
}

// Turns every range's distinct-text numbers into ranks among all ranges' distinct texts.
void rankTextsTogether(std::vector<RangeRecords>& ranges, HugeVector<SortRecord>& slices, bool ascending) {
    struct Distinct {
        std::string_view key;
        std::uint32_t range;
        std::uint32_t local;
    };
    std::vector<Distinct> all;
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        const auto& keys = ranges[r].ranker->keys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            all.push_back({keys[i], static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(i)});
        }
    }
    if (all.empty()) return;
    ParallelRanges::sort(all.begin(), all.end(), [](const Distinct& x, const Distinct& y) { return x.key < y.key; });
    std::vector<std::vector<std::uint32_t>> rank(ranges.size());
    for (std::size_t r = 0; r < ranges.size(); ++r) rank[r].resize(ranges[r].ranker->keys().size());
    std::uint32_t current = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0 && all[i].key != all[i - 1].key) ++current;
        rank[all[i].range][all[i].local] = current;
    }
    const std::uint32_t top = current;
    ParallelRanges::forEachIndex(ranges.size(), [&](std::size_t r) {
        for (std::size_t i = ranges[r].begin + ranges[r].numberCount; i < ranges[r].end; ++i) {
            const std::uint32_t ascendingRank = rank[r][static_cast<std::size_t>(slices[i].key)];
            slices[i].key = ascending ? ascendingRank : top - ascendingRank;
        }
    });
}

// Sorts `records` on all cores, using `scratch` (as long) as room; equal keys keep their order
// (`tieByRow` false) or follow the row indices (`tieByRow` true).
void sortTogether(std::span<SortRecord> records, std::span<SortRecord> scratch, std::span<const std::int64_t> from,
                  bool tieByRow) {
    if (!tieByRow || std::is_sorted(from.begin(), from.end())) {
        parallelRadixSortByKey(records, scratch);  // stable: ties stay in list order, which is row order here
    } else {
        ParallelRanges::sort(records.begin(), records.end(), [&](const SortRecord& x, const SortRecord& y) {
            if (x.key != y.key) return x.key < y.key;
            if (from[x.position] != from[y.position]) return from[x.position] < from[y.position];
            return x.position < y.position;
        });
    }
}

RowIndices sortInRanges(const TabularDataset& dataset, std::span<const std::int64_t> from, std::int64_t column,
                        bool ascending, bool numeric) {
    HugeVector<SortRecord> slices(from.size());
    std::vector<RangeRecords> ranges = readRanges(dataset, from, column, ascending, numeric, slices);
    rankTextsTogether(ranges, slices, ascending);

    // Numbers, then texts, each in list order, packed into one array.
    std::vector<std::size_t> numberAt(ranges.size() + 1, 0);
    std::vector<std::size_t> textAt(ranges.size() + 1, 0);
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        numberAt[r + 1] = numberAt[r] + ranges[r].numberCount;
        textAt[r + 1] = textAt[r] + (ranges[r].end - ranges[r].begin - ranges[r].numberCount);
    }
    const std::size_t numberCount = numberAt.back();
    HugeVector<SortRecord> packed(from.size());
    ParallelRanges::forEachIndex(ranges.size(), [&](std::size_t r) {
        const RangeRecords& range = ranges[r];
        const auto numbersEnd = slices.begin() + static_cast<std::ptrdiff_t>(range.begin + range.numberCount);
        std::copy(slices.begin() + static_cast<std::ptrdiff_t>(range.begin), numbersEnd,
                  packed.begin() + static_cast<std::ptrdiff_t>(numberAt[r]));
        std::reverse_copy(numbersEnd, slices.begin() + static_cast<std::ptrdiff_t>(range.end),
                          packed.begin() + static_cast<std::ptrdiff_t>(numberCount + textAt[r]));
    });
    const std::span<SortRecord> all(packed.data(), packed.size());
    const std::span<SortRecord> room(slices.data(), slices.size());
    sortTogether(all.first(numberCount), room.first(numberCount), from, /*tieByRow=*/true);
    // Equal texts: input order after numbers, row order in a text column.
    sortTogether(all.subspan(numberCount), room.subspan(numberCount), from, /*tieByRow=*/!numeric);
    HugeVector<SortRecord>().swap(slices);

    RowIndices result = rowIndicesToFill(from.size());
    const bool consecutive = isConsecutiveRun(from);
    ParallelRanges::forEachItem(packed.size(), [&](std::size_t i) {
        result[i] = consecutive ? from.front() + packed[i].position : from[packed[i].position];
    });
    return result;
}

RowIndices sortNumeric(const TabularDataset& dataset, std::span<const std::int64_t> from, std::int64_t column,
                       bool ascending) {
    HugeVector<SortRecord> numbers;
    numbers.reserve(from.size());
    HugeVector<SortRecord> others;
    TextRanker ranker(0);
    std::uint32_t position = 0;
    forEachColumnText(dataset, column, from, [&](std::string_view text, bool) {
        if (const std::optional<double> number = NumberRule::parse(text)) {
            numbers.push_back({numberKey(*number, ascending), position});
        } else {
            others.push_back({ranker.add(text), position});
        }
        ++position;
    });
    sortRecords(numbers, from, /*tieByRow=*/true);      // equal numbers: row order
    sortTexts(others, ranker, from, ascending, false);  // equal texts: input order

    RowIndices result;
    result.reserve(from.size());
    appendRows(result, numbers, from);
    appendRows(result, others, from);
    return result;
}

RowIndices sortText(const TabularDataset& dataset, std::span<const std::int64_t> from, std::int64_t column,
                    bool ascending) {
    HugeVector<SortRecord> records;
    records.reserve(from.size());
    TextRanker ranker(from.size());
    std::uint32_t position = 0;
    forEachColumnText(dataset, column, from, [&](std::string_view text, bool) {
        records.push_back({ranker.add(text), position++});
    });
    sortTexts(records, ranker, from, ascending, /*tieByRow=*/true);

    RowIndices result;
    result.reserve(from.size());
    appendRows(result, records, from);
    return result;
}
}  // namespace

RowIndices sortedRowIndices(const TabularDataset& dataset, std::span<const std::int64_t> from, std::int64_t column,
                            bool ascending) {
    const std::vector<ColumnType>& columnTypes = dataset.columnTypes;
    // Positions are 32-bit: a longer list (over 32 GiB of indices) cannot be held anyway.
    if (column < 0 || column >= dataset.columnCount() || from.size() > UINT32_MAX)
        return RowIndices(from.begin(), from.end());
    const auto position = static_cast<std::size_t>(column);
    const ColumnType type = position < columnTypes.size() ? columnTypes[position] : ColumnType::string;
    if (ParallelRanges::boundaries(from.size()).size() > 2)
        return sortInRanges(dataset, from, column, ascending, isNumeric(type));
    return isNumeric(type) ? sortNumeric(dataset, from, column, ascending) : sortText(dataset, from, column, ascending);
}
