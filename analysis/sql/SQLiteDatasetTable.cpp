// The virtual table module: declaration, plan choice (xBestIndex), cursors and the refusal of
// writes. Plans pass through idxNum (the plan and its column) and idxStr (the columns used).
#include "analysis/sql/SQLiteDatasetTable.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "analysis/sql/QueryInterrupt.h"
#include "analysis/sql/SQLiteCellConverter.h"
#include "analysis/sql/SQLiteColumnLookup.h"
#include "analysis/sql/SQLiteRowOrder.h"
#include "analysis/sql/SelectedCellReader.h"

using SQLiteDatasetTable::kModuleName;

namespace {

enum Plan : int {
    scanAll = 0,       // every row in file order
    rowidEquals = 1,   // the row whose rowid equals argv[0]
    columnEquals = 2,  // rows whose column (idxNum >> 2) may equal argv[0]
    sortedScan = 3,    // every row, in the order of the terms after ';' in idxStr
};

// Rows fit the 32-bit row numbers of look-ups and orders.
constexpr std::int64_t kMaxIndexedRows = SQLiteColumnLookup::kMaxRows;

std::string quotedIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

const char* declaredType(ColumnType type) {
    switch (type) {
        case ColumnType::integer: return "INTEGER";
        case ColumnType::doubleValue: return "REAL";
        default: return "TEXT";
    }
}

struct Table : sqlite3_vtab {
    Table(sqlite3* connection, const SQLiteDatasetTableSource& tableSource)
        : sqlite3_vtab(), source(tableSource), converter(connection), lookups(tableSource.columnNames.size()),
          lookupRequests(tableSource.columnNames.size(), 0) {}

    const SQLiteDatasetTableSource& source;
    SQLiteCellConverter converter;                                  // shared by the table's cursors
    std::vector<std::unique_ptr<SQLiteColumnLookup>> lookups;       // per column, once built
    std::vector<int> lookupRequests;                                // per column, equality filters seen
    std::map<std::string, std::unique_ptr<SQLiteRowOrder>> orders;  // by their terms in idxStr, once built

    const TabularDataset& dataset() const { return *source.dataset; }
    ColumnType typeOf(std::int64_t column) const { return source.columnTypes[static_cast<std::size_t>(column)]; }
};

struct Cursor : sqlite3_vtab_cursor {
    Table& table() const { return *static_cast<Table*>(pVtab); }

    std::string readerPlan;                    // the idxStr the reader was built for
    std::optional<SelectedCellReader> reader;  // reads the used columns
    std::vector<int> slotOfColumn;             // per column, its reader slot, or -1
    std::string unplannedText;                 // a cell read outside the plan (not expected)

    enum class Walk { range, candidates, ordered };
    Walk walk = Walk::range;                                // where the rows come from
    std::int64_t row = 0;                                   // the current row
    std::int64_t end = 0;                                   // range: one past the last row
    std::span<const SQLiteColumnLookup::Entry> candidates;  // candidates: the rows to visit
    const SQLiteRowOrder* order = nullptr;                  // ordered: the order walked
    SQLiteRowOrder::Walk orderWalk;                         // ordered: where the walk stands
    std::size_t next = 0;                                   // candidates: position after `row`
    bool atEnd = true;
    bool rowRead = false;  // the reader holds `row`
};

// ---- declaration ----

int connect(sqlite3* connection, void* aux, int, const char* const*, sqlite3_vtab** table, char** error) {
    const auto& source = *static_cast<const SQLiteDatasetTableSource*>(aux);
    std::string declaration = "CREATE TABLE \"data\"(";
    for (std::size_t i = 0; i < source.columnNames.size(); ++i) {
        if (i) declaration += ", ";
        declaration += quotedIdentifier(source.columnNames[i]) + " " + declaredType(source.columnTypes[i]);
    }
    declaration += ")";
    if (const int status = sqlite3_declare_vtab(connection, declaration.c_str()); status != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(connection));
        return status;
    }
    *table = new Table(connection, source);
    return SQLITE_OK;
}

// A separate create function keeps the module from also being an eponymous table.
int create(sqlite3* connection, void* aux, int argc, const char* const* argv, sqlite3_vtab** table, char** error) {
    return connect(connection, aux, argc, argv, table, error);
}

int disconnect(sqlite3_vtab* table) {
    delete static_cast<Table*>(table);
    return SQLITE_OK;
}

// Writes reach here only on a connection that is not query-only; refuse them the same way.
int update(sqlite3_vtab* table, int, sqlite3_value**, sqlite3_int64*) {
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("attempt to write a readonly database");
    return SQLITE_READONLY;
}

// ---- planning ----

// The ORDER BY (or GROUP BY) terms as "column + a|d" joined by ",", when the table should deliver
// its rows in that order; empty otherwise. Not for DISTINCT, whose output follows row order, and
// not under a LIMIT, where SQLite's own top-N sort keeps only a few rows and beats ordering all.
std::string consumableOrder(sqlite3_index_info* info, std::int64_t rowCount) {
    if (info->nOrderBy == 0 || rowCount >= kMaxIndexedRows) return {};
    const int distinct = sqlite3_vtab_distinct(info);
    if (distinct != 0 && distinct != 1) return {};
    for (int i = 0; i < info->nConstraint; ++i) {
        if (info->aConstraint[i].op == SQLITE_INDEX_CONSTRAINT_LIMIT) return {};
    }
    std::string terms;
    for (int i = 0; i < info->nOrderBy; ++i) {
        if (i) terms += ',';
        terms += std::to_string(info->aOrderBy[i].iColumn) + (info->aOrderBy[i].desc ? 'd' : 'a');
    }
    return terms;
}

int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const Table& table = *static_cast<Table*>(vtab);
    const std::int64_t rowCount = table.dataset().rowCount();
    char used[24];
    std::snprintf(used, sizeof used, "%" PRIx64, static_cast<std::uint64_t>(info->colUsed));
    std::string plan = used;  // colUsed in hexadecimal, then ';' and the order terms of a sorted scan

    int rowidConstraint = -1;
    int columnConstraint = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        // column IN (...) looked up value by value would return rows grouped by value; a scan
        // that SQLite filters keeps them in row order, as a copy's table scan does. A rowid IN
        // goes value by value, as a real table's does.
        if (constraint.iColumn >= 0 && sqlite3_vtab_in(info, i, -1)) continue;
        const char* collation = sqlite3_vtab_collation(info, i);
        if (collation && sqlite3_stricmp(collation, "BINARY") != 0) continue;
        if (constraint.iColumn < 0) {
            if (rowidConstraint < 0) rowidConstraint = i;
        } else if (columnConstraint < 0) {
            columnConstraint = i;
        }
    }
    // SQLite checks every constraint again on the rows it gets (omit stays 0), so a plan only
    // has to return every row that may match.
    if (rowidConstraint >= 0) {
        info->idxNum = rowidEquals;
        info->aConstraintUsage[rowidConstraint].argvIndex = 1;
        info->estimatedCost = 1;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
        info->orderByConsumed = 1;  // one row at most is in any order
    } else if (columnConstraint >= 0 && rowCount < kMaxIndexedRows) {
        info->idxNum = columnEquals | (info->aConstraint[columnConstraint].iColumn << 2);
        info->aConstraintUsage[columnConstraint].argvIndex = 1;
        info->estimatedCost = 10;
        info->estimatedRows = 10;
    } else {
        info->idxNum = scanAll;
        info->estimatedCost = static_cast<double>(rowCount) + 1;
        info->estimatedRows = rowCount;
        const std::string order = consumableOrder(info, rowCount);
        if (order == "-1a") {
            info->orderByConsumed = 1;  // rows come in rowid order anyway
        } else if (!order.empty()) {
            info->idxNum = sortedScan;
            plan += ";" + order;
            info->orderByConsumed = 1;
        }
    }
    info->idxStr = sqlite3_mprintf("%s", plan.c_str());
    if (!info->idxStr) return SQLITE_NOMEM;
    info->needToFreeIdxStr = 1;
    return SQLITE_OK;
}

// ---- cursors ----

int open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    *cursor = new Cursor();
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
    delete static_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

// Prepares the reader for the columns used by `plan` (colUsed in hexadecimal; its top bit stands
// for every column from 63 on).
void prepareReader(Cursor& cursor, const char* plan) {
    const std::string_view usedPart(plan, std::strcspn(plan, ";"));
    if (cursor.reader && cursor.readerPlan == usedPart) return;
    const std::uint64_t used = std::strtoull(plan, nullptr, 16);
    const std::int64_t columnCount = cursor.table().dataset().columnCount();
    std::vector<std::int64_t> columns;
    cursor.slotOfColumn.assign(static_cast<std::size_t>(columnCount), -1);
    for (std::int64_t column = 0; column < columnCount; ++column) {
        const bool isUsed = column < 63 ? (used >> column) & 1 : (used >> 63) & 1;
        if (!isUsed) continue;
        cursor.slotOfColumn[static_cast<std::size_t>(column)] = static_cast<int>(columns.size());
        columns.push_back(column);
    }
    cursor.reader.emplace(cursor.table().dataset(), std::move(columns));
    cursor.readerPlan = usedPart;
}

// The row index that `value` names as a rowid, if any row can have it.
std::optional<std::int64_t> rowFromRowid(sqlite3_value* value, std::int64_t rowCount) {
    sqlite3_value* number = sqlite3_value_dup(value);
    if (!number) return std::nullopt;
    SQLiteCell cell;
    SQLiteCellConverter::readNumeric(number, cell);  // a rowid compares with '5' as with 5
    sqlite3_value_free(number);
    std::optional<std::int64_t> rowid;
    if (cell.kind == SQLiteCell::Kind::integer) {
        rowid = cell.integer;
    } else if (cell.kind == SQLiteCell::Kind::real && cell.real >= 1 && cell.real <= static_cast<double>(rowCount) &&
               cell.real == static_cast<double>(static_cast<std::int64_t>(cell.real))) {
        rowid = static_cast<std::int64_t>(cell.real);
    }  // NULL, texts that are no number and blobs equal no rowid
    if (!rowid || *rowid < 1 || *rowid > rowCount) return std::nullopt;
    return *rowid - 1;
}

// How to answer column = value from an index.
struct LookupKey {
    enum class Kind { noRows, scan, key } kind;
    std::uint32_t key = 0;
};

// The key `value` must have in an index of a column of `type`, following SQLite's comparison
// rules: a numeric column compares numerically with numbers and with texts that read as numbers
// (INTEGER and REAL affinity), a TEXT column compares texts byte for byte. Whatever the rules
// leave open falls back to a scan.
LookupKey lookupKeyOf(sqlite3_value* value, ColumnType type) {
    const int valueType = sqlite3_value_type(value);
    if (valueType == SQLITE_NULL) return {LookupKey::Kind::noRows};
    if (type == ColumnType::integer || type == ColumnType::doubleValue) {
        if (valueType == SQLITE_BLOB) return {LookupKey::Kind::scan};
        sqlite3_value* converted = sqlite3_value_dup(value);
        if (!converted) return {LookupKey::Kind::scan};
        SQLiteCell cell;
        SQLiteCellConverter::readNumeric(converted, cell);
        const std::uint32_t key = SQLiteColumnLookup::keyOf(cell);
        sqlite3_value_free(converted);
        return {LookupKey::Kind::key, key};
    }
    if (valueType != SQLITE_TEXT) return {LookupKey::Kind::scan};
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    SQLiteCell cell;
    cell.kind = SQLiteCell::Kind::text;
    if (text) cell.text = std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
    return {LookupKey::Kind::key, SQLiteColumnLookup::keyOf(cell)};
}

void startScan(Cursor& cursor, std::int64_t first, std::int64_t end) {
    cursor.walk = Cursor::Walk::range;
    cursor.row = first;
    cursor.end = end;
    cursor.atEnd = first >= end;
}

void startCandidates(Cursor& cursor, std::span<const SQLiteColumnLookup::Entry> candidates) {
    cursor.walk = Cursor::Walk::candidates;
    cursor.candidates = candidates;
    cursor.atEnd = candidates.empty();
    cursor.row = cursor.atEnd ? 0 : candidates.front().row();
    cursor.next = 1;
}

void startOrdered(Cursor& cursor, const SQLiteRowOrder& order) {
    cursor.walk = Cursor::Walk::ordered;
    cursor.order = &order;
    cursor.atEnd = !order.begin(cursor.orderWalk);
    cursor.row = cursor.orderWalk.row;
}

// The order terms of `plan` ("4a,7d" after the ';').
std::vector<SQLiteOrderTerm> orderTerms(std::string_view terms) {
    std::vector<SQLiteOrderTerm> parsed;
    while (!terms.empty()) {
        const std::size_t comma = std::min(terms.find(','), terms.size());
        const std::string term(terms.substr(0, comma));
        parsed.push_back({std::stoll(term), term.back() == 'd'});
        terms.remove_prefix(std::min(comma + 1, terms.size()));
    }
    return parsed;
}

// Starts the walk over the rows in the order `plan` names, building that order once per table.
int startSortedScan(Cursor& cursor, const char* plan) {
    Table& table = cursor.table();
    const char* separator = std::strchr(plan, ';');
    const std::string terms = separator ? separator + 1 : "";
    std::unique_ptr<SQLiteRowOrder>& order = table.orders[terms];
    if (!order) {
        auto built = std::make_unique<SQLiteRowOrder>();
        const int status = built->build(table.dataset(), orderTerms(terms), table.source.columnTypes, table.converter,
                                        table.source.interrupt);
        if (status != SQLITE_OK) {
            table.orders.erase(terms);
            return status;
        }
        order = std::move(built);
    }
    startOrdered(cursor, *order);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* base, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
    auto& cursor = *static_cast<Cursor*>(base);
    Table& table = cursor.table();
    const std::int64_t rowCount = table.dataset().rowCount();
    prepareReader(cursor, idxStr ? idxStr : "0");
    cursor.rowRead = false;
    const int plan = idxNum & 3;
    if (plan == sortedScan) return startSortedScan(cursor, idxStr ? idxStr : "");
    if (plan == rowidEquals && argc == 1) {
        const std::optional<std::int64_t> row = rowFromRowid(argv[0], rowCount);
        startScan(cursor, row.value_or(0), row ? *row + 1 : 0);
        return SQLITE_OK;
    }
    if (plan != columnEquals || argc != 1) {
        startScan(cursor, 0, rowCount);
        return SQLITE_OK;
    }
    const std::int64_t column = idxNum >> 2;
    const auto slot = static_cast<std::size_t>(column);
    const LookupKey key = lookupKeyOf(argv[0], table.typeOf(column));
    if (key.kind == LookupKey::Kind::noRows) {
        startScan(cursor, 0, 0);
        return SQLITE_OK;
    }
    // A single look-up is cheapest as a scan; from the second on, the index pays for itself.
    const bool repeated = ++table.lookupRequests[slot] >= 2;
    if (key.kind == LookupKey::Kind::scan || (!table.lookups[slot] && !repeated)) {
        startScan(cursor, 0, rowCount);
        return SQLITE_OK;
    }
    if (!table.lookups[slot]) {
        auto lookup = std::make_unique<SQLiteColumnLookup>();
        const int status =
            lookup->build(table.dataset(), column, table.typeOf(column), table.converter, table.source.interrupt);
        if (status != SQLITE_OK) return status;
        table.lookups[slot] = std::move(lookup);
    }
    startCandidates(cursor, table.lookups[slot]->candidates(key.key));
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base) {
    auto& cursor = *static_cast<Cursor*>(base);
    cursor.rowRead = false;
    switch (cursor.walk) {
        case Cursor::Walk::range:
            if (++cursor.row >= cursor.end) cursor.atEnd = true;
            break;
        case Cursor::Walk::candidates:
            if (cursor.next >= cursor.candidates.size()) {
                cursor.atEnd = true;
            } else {
                cursor.row = cursor.candidates[cursor.next++].row();
            }
            break;
        case Cursor::Walk::ordered:
            cursor.atEnd = !cursor.order->advance(cursor.orderWalk);
            cursor.row = cursor.orderWalk.row;
            break;
    }
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cursor) { return static_cast<Cursor*>(cursor)->atEnd ? 1 : 0; }

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
    auto& cursor = *static_cast<Cursor*>(base);
    Table& table = cursor.table();
    // A sorted column's values were read while ordering; the order gives them back.
    if (cursor.walk == Cursor::Walk::ordered) {
        if (const SQLiteCell* value = cursor.order->valueAt(cursor.orderWalk, column)) {
            SQLiteCellConverter::setResult(context, *value, true);
            return SQLITE_OK;
        }
    }
    std::string_view text;
    bool stable = false;
    const int slot = column >= 0 && column < static_cast<int>(cursor.slotOfColumn.size())
                         ? cursor.slotOfColumn[static_cast<std::size_t>(column)]
                         : -1;
    if (slot >= 0) {
        if (!cursor.rowRead) {
            cursor.reader->read(cursor.row);
            cursor.rowRead = true;
        }
        text = cursor.reader->text(static_cast<std::size_t>(slot));
        stable = cursor.reader->inDataset(static_cast<std::size_t>(slot));
    } else {
        // SQLite asks only for the columns in colUsed; this keeps any other request correct.
        cursor.unplannedText = table.dataset().cell(cursor.row, column);
        text = cursor.unplannedText;
    }
    SQLiteCell cell;
    if (const int status = table.converter.convert(text, table.typeOf(column), cell); status != SQLITE_OK) {
        if (status == SQLITE_NOMEM) {
            sqlite3_result_error_nomem(context);
        } else {
            sqlite3_result_error_code(context, status);
        }
        return status;
    }
    SQLiteCellConverter::setResult(context, cell, stable);
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = static_cast<Cursor*>(cursor)->row + 1;
    return SQLITE_OK;
}

const sqlite3_module kModule = {
    /* iVersion */ 1,
    /* xCreate */ create,
    /* xConnect */ connect,
    /* xBestIndex */ bestIndex,
    /* xDisconnect */ disconnect,
    /* xDestroy */ disconnect,
    /* xOpen */ open,
    /* xClose */ close,
    /* xFilter */ filter,
    /* xNext */ next,
    /* xEof */ eof,
    /* xColumn */ column,
    /* xRowid */ rowid,
    /* xUpdate */ update,
    /* xBegin */ nullptr,
    /* xSync */ nullptr,
    /* xCommit */ nullptr,
    /* xRollback */ nullptr,
    /* xFindFunction */ nullptr,
    /* xRename */ nullptr,
    /* xSavepoint */ nullptr,
    /* xRelease */ nullptr,
    /* xRollbackTo */ nullptr,
    /* xShadowName */ nullptr,
};

}  // namespace

namespace SQLiteDatasetTable {

int registerModule(sqlite3* connection, const SQLiteDatasetTableSource& source) {
    return sqlite3_create_module_v2(connection, kModuleName, &kModule, const_cast<SQLiteDatasetTableSource*>(&source),
                                    nullptr);
}

}  // namespace SQLiteDatasetTable
