// Ranking in one pass and one small sort: each row's value is looked up in a hash table of the
// distinct values seen so far (texts by their bytes, numbers by an exact 9-byte key in which an
// integral real is the integer it equals, as SQLite compares them), the row keeps its value's
// number, the distinct values are sorted, and the numbers are replaced by ranks.
#include "analysis/sql/SQLiteColumnRanks.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "analysis/sql/QueryInterrupt.h"
#include "analysis/sql/SelectedCellReader.h"
#include "engine/operations/RadixSort.h"
#include "engine/operations/TextIndexTable.h"

namespace {

constexpr std::int64_t kInterruptCheckRows = 1 << 16;
constexpr std::uint32_t kNoGroup = UINT32_MAX;

int storageRank(SQLiteCell::Kind kind) {
    switch (kind) {
        case SQLiteCell::Kind::null: return 0;
        case SQLiteCell::Kind::integer:
        case SQLiteCell::Kind::real: return 1;
        case SQLiteCell::Kind::text: return 2;
    }
    return 0;
}

// The exact 9-byte key of a number: its storage class and its bits. An integer and a real that
// SQLite finds equal (-2^63 as either) are different values, which share a rank later.
using NumberKey = std::array<char, 9>;

NumberKey numberKey(const SQLiteCell& cell) {
    NumberKey key{};
    const bool isInteger = cell.kind == SQLiteCell::Kind::integer;
    key[0] = isInteger ? 'i' : 'r';
    if (isInteger) {
        std::memcpy(key.data() + 1, &cell.integer, 8);
    } else {
        const double real = cell.real == 0 ? 0.0 : cell.real;  // -0.0 is 0
        std::memcpy(key.data() + 1, &real, 8);
    }
    return key;
}

// Eight bytes of `text` from `offset` as a big-endian number, zero-padded past its end: numbers
// compare as the bytes do.
std::uint64_t chunkAt(std::string_view text, std::size_t offset) {
    std::uint64_t chunk = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t at = offset + i;
        chunk = (chunk << 8) | (at < text.size() ? static_cast<unsigned char>(text[at]) : 0u);
    }
    return chunk;
}

struct ChunkRecord {
    std::uint64_t key;  // the text's chunk after the common prefix
    std::uint32_t group;
};

// Sorts `groups` (indices of distinct texts) in byte order. Texts in a column often share a
// long prefix (ids, codes), so the eight bytes after the prefix they all share are radix-sorted
// first; only texts that still tie are compared in full.
template <typename TextOf>
void sortTexts(std::vector<std::uint32_t>& groups, TextOf&& textOf) {
    if (groups.size() < 2) return;
    std::size_t common = textOf(groups.front()).size();
    const std::string_view first = textOf(groups.front());
    for (std::uint32_t group : groups) {
        const std::string_view text = textOf(group);
        common = std::min(common, text.size());
        while (common > 0 && text.compare(0, common, first, 0, common) != 0) --common;
    }
    HugeVector<ChunkRecord> records(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) records[i] = {chunkAt(textOf(groups[i]), common), groups[i]};
    radixSortByKey(records);
    for (std::size_t i = 0; i < records.size(); ++i) groups[i] = records[i].group;
    for (std::size_t begin = 0; begin < records.size();) {
        std::size_t end = begin + 1;
        while (end < records.size() && records[end].key == records[begin].key) ++end;
        if (end - begin > 1) {
            std::sort(groups.begin() + static_cast<std::ptrdiff_t>(begin),
                      groups.begin() + static_cast<std::ptrdiff_t>(end),
                      [&](std::uint32_t a, std::uint32_t b) { return textOf(a) < textOf(b); });
        }
        begin = end;
    }
}

}  // namespace

int SQLiteColumnRanks::compare(const SQLiteCell& a, const SQLiteCell& b) {
    const int classA = storageRank(a.kind);
    const int classB = storageRank(b.kind);
    if (classA != classB) return classA < classB ? -1 : 1;
    if (classA == 0) return 0;
    if (classA == 2) {
        const int order = a.text.compare(b.text);  // byte order, then length, as memcmp
        return order < 0 ? -1 : order > 0;
    }
    if (a.kind == SQLiteCell::Kind::integer && b.kind == SQLiteCell::Kind::integer) {
        return a.integer < b.integer ? -1 : a.integer > b.integer;
    }
    // Long double holds every 64-bit integer exactly, so mixed comparisons are exact too.
    const long double x = a.kind == SQLiteCell::Kind::integer ? static_cast<long double>(a.integer) : a.real;
    const long double y = b.kind == SQLiteCell::Kind::integer ? static_cast<long double>(b.integer) : b.real;
    return x < y ? -1 : x > y;
}

int SQLiteColumnRanks::build(const TabularDataset& dataset, std::int64_t column, ColumnType type,
                             SQLiteCellConverter& converter, const QueryInterrupt* interrupt) {
    const auto rowCount = static_cast<std::size_t>(dataset.rowCount());
    ranks_.clear();
    ranks_.reserve(rowCount);
    values_.clear();
    values_.reserve(rowCount);          // address space only: pages are touched as values arrive
    std::vector<NumberKey> numberKeys;  // per group, its number key (unused for texts and NULL)
    TextIndexTable texts(1024);         // grows with the distinct values
    TextIndexTable numbers(1024);
    std::uint32_t nullGroup = kNoGroup;
    SelectedCellReader reader(dataset, {column});
    SQLiteCell cell;
    for (std::size_t row = 0; row < rowCount; ++row) {
        if (row % kInterruptCheckRows == 0 && interrupt && interrupt->isInterrupted()) return SQLITE_INTERRUPT;
        reader.read(static_cast<std::int64_t>(row));
        if (const int status = converter.convert(reader.text(0), type, cell); status != SQLITE_OK) return status;
        const auto next = static_cast<std::uint32_t>(values_.size());
        std::uint32_t group = kNoGroup;
        if (cell.kind == SQLiteCell::Kind::null) {
            if (nullGroup == kNoGroup) nullGroup = next;
            group = nullGroup;
        } else if (cell.kind == SQLiteCell::Kind::text) {
            group = texts.findOrInsert(cell.text, next, [&](std::uint32_t i) { return values_[i].text; });
            if (group == TextIndexTable::kAbsent && !reader.inDataset(0)) cell.text = arena_.store(cell.text);
        } else {
            const NumberKey key = numberKey(cell);
            group = numbers.findOrInsert(std::string_view(key.data(), key.size()), next, [&](std::uint32_t i) {
                return std::string_view(numberKeys[i].data(), numberKeys[i].size());
            });
            if (group == TextIndexTable::kAbsent) {
                numberKeys.resize(next + 1);
                numberKeys[next] = key;
            }
        }
        if (group == TextIndexTable::kAbsent || group == next) {
            group = next;
            values_.push_back(cell);  // the first row's value stands for its group
        }
        ranks_.push_back(group);
    }

    // NULL, then the numbers, then the texts.
    std::vector<std::uint32_t> byValue;
    std::vector<std::uint32_t> textGroups;
    byValue.reserve(values_.size());
    if (nullGroup != kNoGroup) byValue.push_back(nullGroup);
    for (std::uint32_t group = 0; group < values_.size(); ++group) {
        const SQLiteCell::Kind kind = values_[group].kind;
        if (kind == SQLiteCell::Kind::text) {
            textGroups.push_back(group);
        } else if (kind != SQLiteCell::Kind::null) {
            byValue.push_back(group);
        }
    }
    std::sort(byValue.begin() + (nullGroup != kNoGroup ? 1 : 0), byValue.end(),
              [&](std::uint32_t a, std::uint32_t b) { return compare(values_[a], values_[b]) < 0; });
    sortTexts(textGroups, [&](std::uint32_t group) { return values_[group].text; });
    byValue.insert(byValue.end(), textGroups.begin(), textGroups.end());
    // Values that compare equal share a rank; a rank then stands for several values, and each
    // row keeps its own in rowValues_. Distinct values of one storage class never compare equal:
    // only an integer beside a real can.
    const auto equalAcrossKinds = [&](std::uint32_t a, std::uint32_t b) {
        const SQLiteCell& x = values_[a];
        const SQLiteCell& y = values_[b];
        return storageRank(x.kind) == 1 && storageRank(y.kind) == 1 && x.kind != y.kind && compare(x, y) == 0;
    };
    std::vector<std::uint32_t> rankOfGroup(values_.size());
    valueOfRank_.clear();
    bool shared = false;
    for (std::size_t at = 0; at < byValue.size(); ++at) {
        if (at > 0 && equalAcrossKinds(byValue[at - 1], byValue[at])) {
            shared = true;
        } else {
            valueOfRank_.push_back(byValue[at]);
        }
        rankOfGroup[byValue[at]] = static_cast<std::uint32_t>(valueOfRank_.size() - 1);
    }
    rowValues_.clear();
    if (shared) rowValues_.assign(ranks_.begin(), ranks_.end());
    for (std::uint32_t& rank : ranks_) rank = rankOfGroup[rank];
    return SQLITE_OK;
}
