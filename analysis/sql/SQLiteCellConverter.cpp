// Integer and number fast paths first; only texts they refuse reach SQLite's own conversion.
#include "analysis/sql/SQLiteCellConverter.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/NumberRule.h"

namespace {

// The value of an optional "+" or "-" followed by decimal digits, when it fits 64 bits.
std::optional<std::int64_t> strictInteger(std::string_view text) {
    std::size_t digitsAt = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) digitsAt = 1;
    // Refuses an empty text and a lone sign, neither of which has a digit.
    if (digitsAt == text.size()) return std::nullopt;
    // With only digits left after the sign, a blank, point or exponent ends here: " 7", "12.5" and
    // "1e3" are all refused.
    for (std::size_t i = digitsAt; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    if (text[0] == '+') text.remove_prefix(1);  // from_chars reads a minus sign but not a plus sign
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: 9223372036854775807 passes, while 9223372036854775808 gives
    // an out-of-range error and is left to SQLite's affinity.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A real stored under INTEGER affinity becomes an integer when it is one exactly and lies
// strictly inside the 64-bit range.
void preferInteger(SQLiteCell& cell) {
    const double value = cell.real;
    // Must precede the cast, which is undefined for a double outside the 64-bit range. Written as
    // a negation so that a NaN, which fails both comparisons, also returns here.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return;
    const auto integer = static_cast<std::int64_t>(value);
    // The round trip through the integer exposes a fraction: 12.5 becomes 12, then 12.0, which
    // differs, so the cell stays real. 1000.0 survives and becomes 1000.
    if (static_cast<double>(integer) != value || integer == INT64_MIN || integer == INT64_MAX) return;
    cell.kind = SQLiteCell::Kind::integer;
    cell.integer = integer;
}

// A REAL column stores an integral real as an integer and reads it back as a real, which turns
// -0.0 into 0.0.
double asStoredReal(double value) { return value == 0 ? 0.0 : value; }

}  // namespace

bool SQLiteCellConverter::convertPlain(std::string_view text, ColumnType type, SQLiteCell& cell) {
    cell = SQLiteCell();
    // The cell was just reset to null, so an empty text is NULL in a TEXT column too.
    if (text.empty()) return true;
    if (type == ColumnType::integer) {
        const std::optional<std::int64_t> number = strictInteger(text);
        if (!number) return false;
        cell.kind = SQLiteCell::Kind::integer;
        cell.integer = *number;
        return true;
    }
    if (type == ColumnType::doubleValue) {
        const std::optional<double> number = NumberRule::parse(text);
        if (!number || std::isnan(*number)) return false;
        cell.kind = SQLiteCell::Kind::real;
        cell.real = asStoredReal(*number);
        return true;
    }
    cell.kind = SQLiteCell::Kind::text;
    // Only a view is stored, so the cell is valid no longer than the caller's text.
    cell.text = text;
    return true;
}

int SQLiteCellConverter::convert(std::string_view text, ColumnType type, SQLiteCell& cell) {
    if (convertPlain(text, type, cell)) return SQLITE_OK;
    if (type == ColumnType::integer) {
        const int status = numericAffinity(text, cell);
        // SQLite's numeric reading can give a real for a whole number, such as 1000.0 for "1e3";
        // an INTEGER column holds 1000 there.
        if (cell.kind == SQLiteCell::Kind::real) preferInteger(cell);
        return status;
    }
    if (type == ColumnType::doubleValue) {
        const int status = numericAffinity(text, cell);
        // The reverse case: a text read as the integer 7 must appear as 7.0 in a REAL column.
        // After a failure the cell's kind is text, so neither branch touches it.
        if (cell.kind == SQLiteCell::Kind::integer) {
            cell.kind = SQLiteCell::Kind::real;
            cell.real = static_cast<double>(cell.integer);
        } else if (cell.kind == SQLiteCell::Kind::real) {
            cell.real = asStoredReal(cell.real);
        }
        return status;
    }
    return SQLITE_OK;  // not reached: every text converts plainly in a TEXT column
}

int SQLiteCellConverter::numericAffinity(std::string_view text, SQLiteCell& cell) {
    // Set before anything can fail, so that an early return leaves a text cell rather than a
    // half-converted one.
    cell.kind = SQLiteCell::Kind::text;
    cell.text = text;
    if (!valueQuery_) {
        sqlite3_stmt* raw = nullptr;
        const int status = sqlite3_prepare_v2(connection_, "SELECT ?1", -1, &raw, nullptr);
        // After a failed prepare `raw` is null, so the handle stays empty and the next call
        // prepares again.
        valueQuery_.reset(raw);
        if (status != SQLITE_OK) return status;
    }
    sqlite3_stmt* query = valueQuery_.get();
    // SQLITE_STATIC makes SQLite read the caller's bytes without copying; they need to last only
    // until the binding is cleared below.
    sqlite3_bind_text(query, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    const int status = sqlite3_step(query);
    // The column's value is unprotected and ends with the reset, while readNumeric needs a
    // protected one, hence the duplicate. A null duplicate means that memory ran out.
    sqlite3_value* value = status == SQLITE_ROW ? sqlite3_value_dup(sqlite3_column_value(query, 0)) : nullptr;
    // Reset and clear before any return, so the statement can be bound again and keeps no pointer
    // to the caller's text.
    sqlite3_reset(query);
    sqlite3_clear_bindings(query);
    // This SELECT should yield one row; SQLITE_DONE without it is turned into an error, since it
    // is not a conversion result.
    if (status != SQLITE_ROW) return status == SQLITE_DONE ? SQLITE_ERROR : status;
    if (!value) return SQLITE_NOMEM;
    readNumeric(value, cell);
    // Has to come before the free, or the cell would view released memory.
    if (cell.kind == SQLiteCell::Kind::text) cell.text = text;  // the same bytes, not the copy's
    sqlite3_value_free(value);
    return SQLITE_OK;
}

void SQLiteCellConverter::readNumeric(sqlite3_value* value, SQLiteCell& cell) {
    cell = SQLiteCell();
    // This call converts `value` in place when its text reads as a number, so the getters below
    // fetch the converted number.
    switch (sqlite3_value_numeric_type(value)) {
        case SQLITE_INTEGER:
            cell.kind = SQLiteCell::Kind::integer;
            cell.integer = sqlite3_value_int64(value);
            return;
        case SQLITE_FLOAT:
            cell.kind = SQLiteCell::Kind::real;
            cell.real = sqlite3_value_double(value);
            return;
        case SQLITE_NULL: return;
        default: {
            // The text is fetched before its length because sqlite3_value_text may convert the
            // value to UTF-8, and sqlite3_value_bytes then counts those bytes. A null pointer
            // leaves an empty text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            cell.kind = SQLiteCell::Kind::text;
            if (text) cell.text = std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
        }
    }
}

void SQLiteCellConverter::setResult(sqlite3_context* context, const SQLiteCell& cell, bool stable) {
    switch (cell.kind) {
        case SQLiteCell::Kind::null: sqlite3_result_null(context); break;
        case SQLiteCell::Kind::integer: sqlite3_result_int64(context, cell.integer); break;
        case SQLiteCell::Kind::real: sqlite3_result_double(context, cell.real); break;
        case SQLiteCell::Kind::text:
            // The length is passed because a view need not end in a zero byte. SQLITE_TRANSIENT
            // has SQLite copy the bytes before the call returns.
            sqlite3_result_text64(context, cell.text.data(), cell.text.size(),
                                  stable ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
    }
}
