// SQLiteCellConverter: the SQL value of one cell of the table "data", by its column's type:
//
//   empty cell                 → NULL
//   INTEGER column (integer)   → an integer when the text is an optional sign and decimal digits
//                                that fit 64 bits; otherwise what SQLite's INTEGER affinity makes
//                                of the text (12.5 → real, " 7" → integer, 1x → text)
//   REAL column (double)       → a real when the text is a number by the number rule (nan stays
//                                text: SQLite would turn a NaN into NULL); otherwise what REAL
//                                affinity makes of it
//   TEXT column (all others)   → the text
//
// These are the values a real table with those declared types would hold after the same texts
// were inserted, so queries see what they would see in a copy. The affinity cases, rare in a
// column whose type was inferred, are converted by SQLite itself through a one-value statement on
// the query's connection, so that every corner of its number syntax is the same.
#pragma once

#include <cstdint>
#include <string_view>

#include <sqlite3.h>

#include "analysis/sql/SQLiteHandles.h"
#include "engine/core/ColumnType.h"

struct SQLiteCell {
    enum class Kind { null, integer, real, text };
    Kind kind = Kind::null;    // the storage class
    std::int64_t integer = 0;  // the value when kind is integer
    double real = 0;           // the value when kind is real
    std::string_view text;     // the value when kind is text: the cell text itself
};

class SQLiteCellConverter {
public:
    // Converts on `connection`, which must outlive the converter.
    explicit SQLiteCellConverter(sqlite3* connection) : connection_(connection) {}

    // The value of `text` in a column of type `type`. Returns SQLITE_OK, or SQLite's error code
    // (out of memory, interrupted) when the affinity conversion could not run.
    int convert(std::string_view text, ColumnType type, SQLiteCell& cell);

    // The same conversion for the texts that need no SQLite affinity (nearly all of them in a
    // column whose type was inferred); false, with `cell` unspecified, for the others. Needs no
    // connection, so any thread may call it.
    static bool convertPlain(std::string_view text, ColumnType type, SQLiteCell& cell);

    // Sets `cell` as the result of a virtual table column; `stable` tells that the text lives
    // as long as the statement, so SQLite need not copy it.
    static void setResult(sqlite3_context* context, const SQLiteCell& cell, bool stable);

    // Applies SQLite's numeric affinity to `value`, a protected value the caller owns (from
    // sqlite3_value_dup), and reads it into `cell`: an integer or a real when it reads as a
    // number, otherwise NULL, a text (viewing `value`, which must outlive the cell) or a blob's
    // bytes as text.
    static void readNumeric(sqlite3_value* value, SQLiteCell& cell);

private:
    // SQLite's numeric affinity of `text`: an integer or a real when the text reads as a number,
    // the text itself otherwise.
    int numericAffinity(std::string_view text, SQLiteCell& cell);

    sqlite3* connection_;         // the query's connection
    SQLiteStatement valueQuery_;  // "SELECT ?1", prepared on first use
};
