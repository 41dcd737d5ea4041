// The comparison: one pass over each side builds a key table (the first and last row of every
// distinct key); the left rows are then walked, each key at its first row looked up among the
// right keys for removed and modified rows, and the right keys it meets are marked: the right
// keys left unmarked are the added ones, so nothing looks up a left key and the left table's
// slots are freed once it is built. Keys meet in their canonical form, so canonically equivalent
// keys match. Cells are compared as views cut from the stored bytes; only the rows of reported
// items are decoded, so memory stays at the two datasets plus their key tables.
//
// The key tables are built on all cores, and both walks run over ranges of rows on all cores,
// each range with its own readers; the ranges' items are joined in row order, so the items and
// their order are those of one walk.
#include "analysis/diff/CSVDiffEngine.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "analysis/diff/DiffKeyTable.h"
#include "analysis/RowFieldReader.h"
#include "engine/core/TextOrder.h"
#include "engine/core/parallel/ParallelRanges.h"

namespace {

constexpr std::ptrdiff_t kNoPosition = -1;
constexpr std::size_t kLookahead = 8;  // keys whose slots are prefetched ahead of their look-up

// Header name (canonical) → first position in `headers`.
std::unordered_map<std::string, std::ptrdiff_t> firstPositions(const std::vector<std::string>& headers) {
    std::unordered_map<std::string, std::ptrdiff_t> positions;
    positions.reserve(headers.size());
    for (std::size_t i = 0; i < headers.size(); ++i) {
        positions.emplace(TextOrder::canonicalForm(headers[i]), static_cast<std::ptrdiff_t>(i));
    }
    return positions;
}

std::ptrdiff_t positionOf(const std::unordered_map<std::string, std::ptrdiff_t>& positions, const std::string& name) {
    auto found = positions.find(TextOrder::canonicalForm(name));
    return found == positions.end() ? kNoPosition : found->second;
}

// Left headers as they are, then every right name not seen yet, once.
std::vector<std::string> combinedHeaders(const std::vector<std::string>& left, const std::vector<std::string>& right) {
    std::vector<std::string> combined = left;
    std::unordered_set<std::string> seen;
    seen.reserve(left.size() + right.size());
    for (const std::string& name : left) seen.insert(TextOrder::canonicalForm(name));
    for (const std::string& name : right) {
        if (seen.insert(TextOrder::canonicalForm(name)).second) combined.push_back(name);
    }
    return combined;
}

std::string_view fieldOrEmpty(std::span<const std::string_view> fields, std::ptrdiff_t position) {
    if (position == kNoPosition || position >= static_cast<std::ptrdiff_t>(fields.size())) return {};
    return fields[static_cast<std::size_t>(position)];
}

// Calls visit(place, key, match) for each place in [begin, end) of `own` that is its key's first,
// in order, with the key's first place in `other` (or kNoPlace). Keys are read a few places
// ahead so that their slots in `other` are on their way when they are looked up.
template <typename Visit>
void forEachFirstKey(const DiffKeyTable& own, const DiffKeyTable& other, std::size_t begin, std::size_t end,
                     Visit&& visit) {
    struct Ahead {
        bool first = false;
        DiffKeyTable::Key key;
    };
    std::array<Ahead, kLookahead> ahead;
    DiffKeyTable::KeyReader ownReader = own.reader();
    DiffKeyTable::KeyReader otherReader = other.reader();
    DiffKeyTable::Key scratch;
    for (std::size_t place = begin; place < end + kLookahead; ++place) {
        Ahead& slot = ahead[place % kLookahead];
        if (place >= begin + kLookahead && slot.first) {
            visit(place - kLookahead, slot.key, other.find(slot.key, otherReader, scratch));
        }
        slot.first = place < end && own.isFirstPlace(place);
        if (slot.first) {
            ownReader.read(place, slot.key);
            other.prefetch(slot.key.hash);
        }
    }
}

}  // namespace

namespace CSVDiffEngine {

namespace {
CSVDiffResult compareRows(const TabularDataset& left, DiffKeyTable::RowList leftRows, const TabularDataset& right,
                          const std::optional<std::string>& keyColumnName) {
    const auto start = std::chrono::steady_clock::now();
    CSVDiffResult result;
    result.headers = combinedHeaders(left.headers, right.headers);
    result.keyColumnName = keyColumnName ? *keyColumnName : (left.headers.empty() ? std::string() : left.headers[0]);

    const auto leftPositions = firstPositions(left.headers);
    const auto rightPositions = firstPositions(right.headers);
    // Where each combined header sits on each side, looked up once rather than per row.
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> columnPositions;
    columnPositions.reserve(result.headers.size());
    for (const std::string& name : result.headers) {
        columnPositions.emplace_back(positionOf(leftPositions, name), positionOf(rightPositions, name));
    }

    // The two sides are independent until they meet: build the right table alongside. Only
    // right keys are ever looked up: the left table's slots go as soon as it is built.
    std::unique_ptr<DiffKeyTable> rightKeysOwner;
    std::optional<DiffKeyTable> leftKeysOwner;
    ParallelRanges::forEachIndex(2, [&](std::size_t side) {
        if (side == 0) {
            leftKeysOwner.emplace(left, positionOf(leftPositions, result.keyColumnName), leftRows);
            leftKeysOwner->releaseLookups();
        } else {
            rightKeysOwner = std::make_unique<DiffKeyTable>(right, positionOf(rightPositions, result.keyColumnName));
        }
    });
    const DiffKeyTable& leftKeys = *leftKeysOwner;
    DiffKeyTable& rightKeys = *rightKeysOwner;
    // The right keys some left key met, one bit per right place: the others were added.
    const std::size_t rightPlaces = rightKeys.placeCount();
    const auto matched = std::make_unique<std::atomic<std::uint64_t>[]>(rightPlaces / 64 + 1);

    // Removed and modified rows, by ranges of left rows: each key at its first row.
    struct LeftRange {
        std::vector<DiffRowItem> items;
        std::int64_t removed = 0;
        std::int64_t modified = 0;
        std::int64_t unchanged = 0;
    };
    // Each range reads with copies of these: a new reader checks the whole buffer's UTF-8.
    const RowFieldReader leftPrototype(left);
    const RowFieldReader rightPrototype(right);
    std::vector<LeftRange> leftRanges = ParallelRanges::map<LeftRange>(leftKeys.placeCount(), [&](std::size_t begin,
                                                                                                  std::size_t end) {
        LeftRange range;
        RowFieldReader leftReader(leftPrototype);
        RowFieldReader rightReader(rightPrototype);
        std::vector<CellChange> changes;
        forEachFirstKey(
            leftKeys, rightKeys, begin, end, [&](std::size_t place, const DiffKeyTable::Key& key, std::size_t match) {
                const std::int64_t leftRow = leftKeys.lastRow(place);
                if (match == DiffKeyTable::kNoPlace) {
                    range.items.emplace_back(std::string(key.shown), DiffRowKind::removed, left.row(leftRow), nullptr,
                                             std::vector<CellChange>{});
                    ++range.removed;
                    return;
                }
                matched[match / 64].fetch_or(std::uint64_t{1} << (match % 64), std::memory_order_relaxed);
                const std::int64_t rightRow = rightKeys.lastRow(match);
                const std::span<const std::string_view> leftFields = leftReader.read(leftRow);
                const std::span<const std::string_view> rightFields = rightReader.read(rightRow);
                for (std::size_t column = 0; column < result.headers.size(); ++column) {
                    const std::string_view oldValue = fieldOrEmpty(leftFields, columnPositions[column].first);
                    const std::string_view newValue = fieldOrEmpty(rightFields, columnPositions[column].second);
                    if (!TextOrder::equal(oldValue, newValue)) {
                        changes.emplace_back(result.headers[column], std::string(oldValue), std::string(newValue));
                    }
                }
                if (changes.empty()) {
                    ++range.unchanged;
                } else {
                    range.items.emplace_back(std::string(key.shown), DiffRowKind::modified, left.row(leftRow),
                                             right.row(rightRow), std::move(changes));
                    changes.clear();
                    ++range.modified;
                }
            });
        return range;
    });

    // Added rows, by ranges of right rows: the first places no left key met.
    rightKeys.releaseLookups();
    std::vector<std::vector<DiffRowItem>> addedRanges =
        ParallelRanges::map<std::vector<DiffRowItem>>(rightPlaces, [&](std::size_t begin, std::size_t end) {
            std::vector<DiffRowItem> added;
            DiffKeyTable::KeyReader reader = rightKeys.reader();
            DiffKeyTable::Key key;
            for (std::size_t place = begin; place < end; ++place) {
                if (!rightKeys.isFirstPlace(place)) continue;
                if ((matched[place / 64].load(std::memory_order_relaxed) >> (place % 64)) & 1) continue;
                reader.read(place, key);
                added.emplace_back(std::string(key.shown), DiffRowKind::added, nullptr,
                                   right.row(rightKeys.lastRow(place)), std::vector<CellChange>{});
            }
            return added;
        });

    std::size_t itemCount = 0;
    for (const LeftRange& range : leftRanges) itemCount += range.items.size();
    for (const std::vector<DiffRowItem>& added : addedRanges) itemCount += added.size();
    result.items.reserve(itemCount);
    for (LeftRange& range : leftRanges) {
        std::move(range.items.begin(), range.items.end(), std::back_inserter(result.items));
        std::vector<DiffRowItem>().swap(range.items);
        result.removedCount += range.removed;
        result.modifiedCount += range.modified;
        result.unchangedCount += range.unchanged;
    }
    for (std::vector<DiffRowItem>& added : addedRanges) {
        result.addedCount += static_cast<std::int64_t>(added.size());
        std::move(added.begin(), added.end(), std::back_inserter(result.items));
        std::vector<DiffRowItem>().swap(added);
    }
    result.durationMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}
}  // namespace

CSVDiffResult compare(const TabularDataset& left, const TabularDataset& right,
                      const std::optional<std::string>& keyColumnName) {
    return compareRows(left, std::nullopt, right, keyColumnName);
}

CSVDiffResult compare(const TabularDataset& left, std::span<const std::int64_t> leftRows, const TabularDataset& right,
                      const std::optional<std::string>& keyColumnName) {
    return compareRows(left, leftRows, right, keyColumnName);
}

}  // namespace CSVDiffEngine
