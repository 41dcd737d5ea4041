// The comparison: one pass over each side builds a key table (the last row for every distinct
// key, keys in order of first appearance); the left keys are then walked for removed and modified
// rows and the right keys for added ones. Keys meet in their canonical form, so canonically
// equivalent keys match. Cells are compared as views cut from the stored bytes; only the rows of
// reported items are decoded, so memory stays at the two datasets plus their key tables.
#include "analysis/CSVDiffEngine.h"

#include <chrono>
#include <cstddef>
#include <future>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "analysis/DiffKeyTable.h"
#include "analysis/RowFieldReader.h"
#include "engine/core/TextOrder.h"

namespace {

constexpr std::ptrdiff_t kNoPosition = -1;
constexpr std::size_t kLookahead = 8;  // keys whose hash slots are prefetched ahead of their look-up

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

}  // namespace

namespace CSVDiffEngine {

CSVDiffResult compare(const TabularDataset& left, const TabularDataset& right,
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

    // The two sides are independent until they meet: build the right table on a second thread.
    // Hash look-ups over a million keys wait on memory, so two threads nearly halve the time.
    auto rightTask = std::async(std::launch::async, [&] {
        return std::make_unique<const DiffKeyTable>(right, positionOf(rightPositions, result.keyColumnName));
    });
    const DiffKeyTable leftKeys(left, positionOf(leftPositions, result.keyColumnName));
    const std::unique_ptr<const DiffKeyTable> rightKeysOwner = rightTask.get();
    const DiffKeyTable& rightKeys = *rightKeysOwner;

    // The added keys only need both tables, so they are collected while the left keys are walked.
    auto addedTask = std::async(std::launch::async, [&] {
        std::vector<const DiffKeyTable::Entry*> added;
        const auto& entries = rightKeys.entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i + kLookahead < entries.size()) leftKeys.prefetch(entries[i + kLookahead].key);
            if (!leftKeys.find(entries[i].key)) added.push_back(&entries[i]);
        }
        return added;
    });

    RowFieldReader leftReader(left);
    RowFieldReader rightReader(right);
    std::vector<CellChange> changes;
    const auto& leftEntries = leftKeys.entries();
    for (std::size_t i = 0; i < leftEntries.size(); ++i) {
        const DiffKeyTable::Entry& entry = leftEntries[i];
        if (i + kLookahead < leftEntries.size()) rightKeys.prefetch(leftEntries[i + kLookahead].key);
        const DiffKeyTable::Entry* match = rightKeys.find(entry.key);
        if (!match) {
            result.items.emplace_back(std::string(leftKeys.shownKey(entry)), DiffRowKind::removed, left.row(entry.lastRow),
                                      nullptr, std::vector<CellChange>{});
            ++result.removedCount;
            continue;
        }
        const std::span<const std::string_view> leftFields = leftReader.read(entry.lastRow);
        const std::span<const std::string_view> rightFields = rightReader.read(match->lastRow);
        for (std::size_t column = 0; column < result.headers.size(); ++column) {
            const std::string_view oldValue = fieldOrEmpty(leftFields, columnPositions[column].first);
            const std::string_view newValue = fieldOrEmpty(rightFields, columnPositions[column].second);
            if (!TextOrder::equal(oldValue, newValue)) {
                changes.emplace_back(result.headers[column], std::string(oldValue), std::string(newValue));
            }
        }
        if (changes.empty()) {
            ++result.unchangedCount;
        } else {
            result.items.emplace_back(std::string(leftKeys.shownKey(entry)), DiffRowKind::modified, left.row(entry.lastRow),
                                      right.row(match->lastRow), std::move(changes));
            changes.clear();
            ++result.modifiedCount;
        }
    }
    for (const DiffKeyTable::Entry* entry : addedTask.get()) {
        result.items.emplace_back(std::string(rightKeys.shownKey(*entry)), DiffRowKind::added, nullptr, right.row(entry->lastRow),
                                  std::vector<CellChange>{});
        ++result.addedCount;
    }
    result.durationMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace CSVDiffEngine
