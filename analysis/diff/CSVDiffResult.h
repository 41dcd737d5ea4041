// The value records a comparison produces: one CellChange per differing cell of a modified key,
// one DiffRowItem per reported key, and the CSVDiffResult that gathers them with the counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/diff/DiffRowKind.h"
#include "engine/core/TabularDataset.h"

// One changed cell of a modified row; identified by its column name.
struct CellChange {
    CellChange(std::string column, std::string oldCell, std::string newCell)
        : id(column), columnName(std::move(column)), oldValue(std::move(oldCell)), newValue(std::move(newCell)) {}

    std::string id;          // equal to columnName
    std::string columnName;  // header name of the column
    std::string oldValue;    // the left cell, "" when the left side has no such column or cell
    std::string newValue;    // the right cell, same rule

    bool operator==(const CellChange&) const = default;
};

// One reported key. Rows are shared with the dataset's decoder, not copied; a null row is absent.
struct DiffRowItem {
    DiffRowItem(std::string rowKey, DiffRowKind rowKind, RowCellsPtr left, RowCellsPtr right,
                std::vector<CellChange> changes)
        : id(std::string(rawValue(rowKind)) + "::" + rowKey), key(std::move(rowKey)), kind(rowKind),
          leftRow(std::move(left)), rightRow(std::move(right)), cellChanges(std::move(changes)) {}

    std::string id;                       // rawValue(kind) + "::" + key, e.g. "modified::A-17"
    std::string key;                      // the row key: a key cell, or "#" and the 1-based row number
    DiffRowKind kind;                     // added, removed or modified
    RowCellsPtr leftRow;                  // the left row's cells; null for added
    RowCellsPtr rightRow;                 // the right row's cells; null for removed
    std::vector<CellChange> cellChanges;  // non-empty for modified, empty otherwise

    // Equality over all fields; rows compare by their cells, and two absent rows are equal.
    bool operator==(const DiffRowItem& other) const {
        return id == other.id && key == other.key && kind == other.kind && sameRow(leftRow, other.leftRow) &&
               sameRow(rightRow, other.rightRow) && cellChanges == other.cellChanges;
    }

private:
    static bool sameRow(const RowCellsPtr& a, const RowCellsPtr& b) {
        if (!a || !b) return !a && !b;
        return *a == *b;
    }
};

// The outcome of one comparison.
struct CSVDiffResult {
    std::vector<std::string> headers;  // combined column list: left headers, then right-only names
    std::string keyColumnName;         // the key name used, whether or not either side has it
    std::vector<DiffRowItem> items;    // removed/modified in left-key order, then added in right-key order
    std::int64_t addedCount = 0;       // number of added items
    std::int64_t removedCount = 0;     // number of removed items
    std::int64_t modifiedCount = 0;    // number of modified items
    std::int64_t unchangedCount = 0;   // keys on both sides whose compared cells are all equal
    double durationMs = 0;             // wall-clock duration of the comparison, milliseconds

    // Equality over all fields, the duration included.
    bool operator==(const CSVDiffResult&) const = default;
};
