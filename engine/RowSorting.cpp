// TabularDataset::sortedRowIndices: a stable sort of row indices by one column.
//
// Every text is read and parsed once into a compact record before anything is compared:
//  - numeric columns turn each number into an order-preserving 64-bit key (direction folded in)
//    and sort (key, row) records with a radix sort; equal numbers order by row index, as the
//    input order does when it is ascending (otherwise a comparison sort on (key, row) runs).
//    NaN sorts after every other number and before the cells that are not numbers, in both
//    directions, its ties ordered by row index. Cells without a number follow, ordered by text,
//    equal texts keeping their input order.
//  - other columns sort by the NFC form of each text (byte order of NFC is the text order),
//    compared by an 8-byte prefix first; equal texts order by row index in both directions.
// Texts that are NFC already and lie in the dataset's bytes are not copied.
#include <algorithm>
#include <cassert>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/ColumnTextScanner.h"
#include "engine/NumberRule.h"
#include "engine/RadixSort.h"
#include "engine/TabularDataset.h"
#include "engine/TextArena.h"

namespace {
constexpr std::size_t kRadixThreshold = 256;  // below this many records a comparison sort is cheaper

// Packed to 12 bytes: the radix sort moves every record six times, so size is time.
struct __attribute__((packed)) NumberRecord {
    std::uint64_t key;        // order-preserving image of the number, direction applied
    std::uint32_t position;   // position of the entry in the input list
};

struct TextRecord {
    std::uint64_t prefix;   // first 8 bytes of the NFC text, big-endian, zero-padded
    std::string_view text;  // the NFC text, living in the dataset or the arena
    std::int64_t tie;       // tie-break, ascending in both directions
    std::int64_t row;       // row index to report
};

// A key whose unsigned order is the numeric order (ascending) or its reverse; NaN gets the
// largest key in both directions, which no number reaches.
std::uint64_t numberKey(double value, bool ascending) {
    if (std::isnan(value)) return UINT64_MAX;
    if (value == 0) value = 0;  // -0 and +0 are equal numbers
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t key = (bits >> 63) ? ~bits : (bits | (std::uint64_t{1} << 63));
    return ascending ? key : ~key;
}

std::uint64_t prefixOf(std::string_view text) {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), 8));
    std::uint64_t prefix = 0;
    for (unsigned char byte : bytes) prefix = (prefix << 8) | byte;
    return prefix;
}

// Sorts by NFC text (ascending or descending), then by `tie` ascending.
void sortTextRecords(HugeVector<TextRecord>& records, bool ascending) {
    std::sort(records.begin(), records.end(), [ascending](const TextRecord& x, const TextRecord& y) {
        if (x.prefix != y.prefix) return ascending ? x.prefix < y.prefix : x.prefix > y.prefix;
        const int order = x.text.compare(y.text);
        if (order != 0) return ascending ? order < 0 : order > 0;
        return x.tie < y.tie;
    });
}

bool isAscending(std::span<const std::int64_t> rows) { return std::is_sorted(rows.begin(), rows.end()); }

RowIndices sortNumeric(const TabularDataset& dataset, std::span<const std::int64_t> from, std::int64_t column,
                       bool ascending) {
    assert(from.size() <= UINT32_MAX);
    HugeVector<NumberRecord> numbers;
    numbers.reserve(from.size());
    HugeVector<TextRecord> others;
    TextArena arena;
    std::size_t position = 0;
    forEachColumnText(dataset, column, from, [&](std::string_view text, bool inData) {
        const std::int64_t row = from[position];
        if (const std::optional<double> number = NumberRule::parse(text)) {
            numbers.push_back({numberKey(*number, ascending), static_cast<std::uint32_t>(position)});
        } else {
            const std::string_view nfc = arena.storeNFC(text, inData);
            others.push_back({prefixOf(nfc), nfc, static_cast<std::int64_t>(position), row});
        }
        ++position;
    });

    if (numbers.size() >= kRadixThreshold && isAscending(from)) {
        radixSortByKey(numbers);  // stable: equal keys stay in ascending row order
    } else {
        std::sort(numbers.begin(), numbers.end(), [&](const NumberRecord& x, const NumberRecord& y) {
            if (x.key != y.key) return x.key < y.key;
            return from[x.position] < from[y.position];
        });
    }
    sortTextRecords(others, ascending);

    RowIndices result;
    result.reserve(from.size());
    for (const NumberRecord& record : numbers) result.push_back(from[record.position]);
    for (const TextRecord& record : others) result.push_back(record.row);
    return result;
}

RowIndices sortText(const TabularDataset& dataset, std::span<const std::int64_t> from, std::int64_t column,
                    bool ascending) {
    HugeVector<TextRecord> records;
    records.reserve(from.size());
    TextArena arena;
    std::size_t position = 0;
    forEachColumnText(dataset, column, from, [&](std::string_view text, bool inData) {
        const std::int64_t row = from[position++];
        const std::string_view nfc = arena.storeNFC(text, inData);
        records.push_back({prefixOf(nfc), nfc, row, row});
    });
    sortTextRecords(records, ascending);

    RowIndices result;
    result.reserve(from.size());
    for (const TextRecord& record : records) result.push_back(record.row);
    return result;
}
}  // namespace

RowIndices TabularDataset::sortedRowIndices(std::span<const std::int64_t> from, std::int64_t column,
                                            bool ascending) const {
    if (column < 0 || column >= columnCount() || from.size() > UINT32_MAX) return RowIndices(from.begin(), from.end());
    const auto position = static_cast<std::size_t>(column);
    const ColumnType type = position < columnTypes.size() ? columnTypes[position] : ColumnType::string;
    return isNumeric(type) ? sortNumeric(*this, from, column, ascending) : sortText(*this, from, column, ascending);
}
