// The comparison: one pass over each side builds a key → last row table and the order in which
// keys first appeared; the left keys are then walked for removed and modified rows and the right
// keys for added ones. Hash maps are keyed by the canonical form of a text, so canonically
// equivalent keys and header names find each other.
#include "analysis/CSVDiffEngine.h"

#include <chrono>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

#include "analysis/CanonicalText.h"
#include "engine/TextOrder.h"

namespace {

constexpr std::ptrdiff_t kNoPosition = -1;

// The latest row stored under one key.
struct KeyedRow {
    std::string shownKey;  // the key as first read, when it differs from its canonical form; else empty
    RowCellsPtr cells;     // the last row with this key
};

using KeyedRows = std::unordered_map<std::string, KeyedRow>;  // canonical key → row

// One side's rows by key, and the order in which each distinct key first appeared.
struct SideTable {
    KeyedRows rows;                                   // canonical key → last row
    std::vector<const KeyedRows::value_type*> order;  // each distinct key once, first appearance first

    static const std::string& shownKey(const KeyedRows::value_type& entry) {
        return entry.second.shownKey.empty() ? entry.first : entry.second.shownKey;
    }
};

// Header name (canonical) → first position in `headers`.
std::unordered_map<std::string, std::ptrdiff_t> firstPositions(const std::vector<std::string>& headers) {
    std::unordered_map<std::string, std::ptrdiff_t> positions;
    positions.reserve(headers.size());
    for (std::size_t i = 0; i < headers.size(); ++i) {
        positions.emplace(CanonicalText::canonicalForm(headers[i]), static_cast<std::ptrdiff_t>(i));
    }
    return positions;
}

std::ptrdiff_t positionOf(const std::unordered_map<std::string, std::ptrdiff_t>& positions, const std::string& name) {
    auto found = positions.find(CanonicalText::canonicalForm(name));
    return found == positions.end() ? kNoPosition : found->second;
}

// Left headers as they are, then every right name not seen yet, once.
std::vector<std::string> combinedHeaders(const std::vector<std::string>& left, const std::vector<std::string>& right) {
    std::vector<std::string> combined = left;
    std::unordered_set<std::string> seen;
    seen.reserve(left.size() + right.size());
    for (const std::string& name : left) seen.insert(CanonicalText::canonicalForm(name));
    for (const std::string& name : right) {
        if (seen.insert(CanonicalText::canonicalForm(name)).second) combined.push_back(name);
    }
    return combined;
}

// Reads every row of `dataset` once and files it under its key; the last row with a key wins.
SideTable buildSideTable(const TabularDataset& dataset, std::ptrdiff_t keyPosition) {
    SideTable table;
    const std::int64_t rowCount = dataset.rowCount();
    table.rows.reserve(static_cast<std::size_t>(rowCount));
    table.order.reserve(static_cast<std::size_t>(rowCount));
    for (std::int64_t index = 0; index < rowCount; ++index) {
        RowCellsPtr cells = dataset.row(index);
        std::string key;
        if (keyPosition != kNoPosition && keyPosition < static_cast<std::ptrdiff_t>(cells->size()) &&
            !(*cells)[static_cast<std::size_t>(keyPosition)].empty()) {
            key = (*cells)[static_cast<std::size_t>(keyPosition)];
        } else {
            key = "#" + std::to_string(index + 1);
        }
        std::string canonical = CanonicalText::canonicalForm(key);
        auto [entry, inserted] = table.rows.try_emplace(std::move(canonical));
        if (inserted) {
            if (entry->first != key) entry->second.shownKey = std::move(key);
            table.order.push_back(&*entry);
        }
        entry->second.cells = std::move(cells);
    }
    return table;
}

const std::string& cellOrEmpty(const RowCells& cells, std::ptrdiff_t position) {
    static const std::string empty;
    if (position == kNoPosition || position >= static_cast<std::ptrdiff_t>(cells.size())) return empty;
    return cells[static_cast<std::size_t>(position)];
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

    const SideTable leftTable = buildSideTable(left, positionOf(leftPositions, result.keyColumnName));
    const SideTable rightTable = buildSideTable(right, positionOf(rightPositions, result.keyColumnName));

    for (const KeyedRows::value_type* entry : leftTable.order) {
        const RowCellsPtr& leftCells = entry->second.cells;
        auto match = rightTable.rows.find(entry->first);
        if (match == rightTable.rows.end()) {
            result.items.emplace_back(SideTable::shownKey(*entry), DiffRowKind::removed, leftCells, nullptr,
                                      std::vector<CellChange>{});
            ++result.removedCount;
            continue;
        }
        const RowCellsPtr& rightCells = match->second.cells;
        std::vector<CellChange> changes;
        for (std::size_t column = 0; column < result.headers.size(); ++column) {
            const std::string& oldValue = cellOrEmpty(*leftCells, columnPositions[column].first);
            const std::string& newValue = cellOrEmpty(*rightCells, columnPositions[column].second);
            if (!TextOrder::equal(oldValue, newValue)) changes.emplace_back(result.headers[column], oldValue, newValue);
        }
        if (changes.empty()) {
            ++result.unchangedCount;
        } else {
            result.items.emplace_back(SideTable::shownKey(*entry), DiffRowKind::modified, leftCells, rightCells,
                                      std::move(changes));
            ++result.modifiedCount;
        }
    }
    for (const KeyedRows::value_type* entry : rightTable.order) {
        if (leftTable.rows.count(entry->first)) continue;
        result.items.emplace_back(SideTable::shownKey(*entry), DiffRowKind::added, nullptr, entry->second.cells,
                                  std::vector<CellChange>{});
        ++result.addedCount;
    }
    result.durationMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace CSVDiffEngine
