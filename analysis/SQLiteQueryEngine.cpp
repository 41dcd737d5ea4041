// The query run: open → configure → create "data" → load every row in one transaction → commit
// → query-only → prepare the first statement of the user's text → collect at most the cap.
// Handles are RAII-owned, so each failure path finalizes statements and closes the connection.
#include "analysis/SQLiteQueryEngine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "engine/core/TextOrder.h"
#include "analysis/RowFieldReader.h"
#include "analysis/SQLiteHandles.h"
#include "analysis/WhitespaceTrim.h"
#include "engine/core/NumberRule.h"

namespace {

// Full lower-casing in the root locale; ASCII takes a byte path with the same result.
std::string lowerCased(const std::string& text) {
    if (TextOrder::isAscii(text)) {
        std::string lower = text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    }
    std::string lower;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(lower);
    return lower;
}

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

// The value of an optional "+" or "-" followed by decimal digits, when it fits 64 bits.
std::optional<std::int64_t> strictInteger(std::string_view text) {
    std::size_t digitsAt = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) digitsAt = 1;
    if (digitsAt == text.size()) return std::nullopt;
    for (std::size_t i = digitsAt; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    if (text[0] == '+') text.remove_prefix(1);  // from_chars reads a minus sign but not a plus sign
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The authorizer's view of the user's statement.
struct UserStatementGuard {
    bool compiling = true;  // true while the user's text is being prepared
};

// Refuses everything that could reach a file or undo the read-only setting: attaching or
// detaching databases, and PRAGMA statements, which act while they are compiled (even under
// EXPLAIN). Pragma table functions such as pragma_table_info run their pragma while the query
// steps; those are read-only by construction and stay allowed.
int authorizeUserStatement(void* context, int action, const char*, const char*, const char*, const char*) {
    const auto* guard = static_cast<const UserStatementGuard*>(context);
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH: return SQLITE_DENY;
        case SQLITE_PRAGMA: return guard->compiling ? SQLITE_DENY : SQLITE_OK;
        default: return SQLITE_OK;
    }
}

std::string connectionError(sqlite3* db) { return sqlite3_errmsg(db); }

SQLiteConnection openMemoryDatabase() {
    // Memory statistics cost a global mutex on every allocation, and a load allocates per value.
    // The setting only takes before SQLite initializes; later calls fail harmlessly.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX;
    const int status = sqlite3_open_v2(":memory:", &raw, flags, nullptr);
    SQLiteConnection db(raw);
    if (status != SQLITE_OK || !db) {
        throw SQLiteQueryError::openFailed(db ? connectionError(db.get()) : std::string("Unknown error"));
    }
    // Nothing may load code or open another database file, whatever the statement.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
    return db;
}

SQLiteStatement prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const int status = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    SQLiteStatement statement(raw);
    if (status != SQLITE_OK) throw SQLiteQueryError::executionFailed(connectionError(db));
    return statement;
}

void bindValue(sqlite3_stmt* insert, int position, std::string_view value, ColumnType type) {
    if (value.empty()) {
        sqlite3_bind_null(insert, position);
        return;
    }
    if (type == ColumnType::integer) {
        if (std::optional<std::int64_t> number = strictInteger(value)) {
            sqlite3_bind_int64(insert, position, *number);
            return;
        }
    } else if (type == ColumnType::doubleValue) {
        // SQLite stores NaN as NULL; binding "nan" as text keeps the cell from vanishing.
        if (std::optional<double> number = NumberRule::parse(value); number && !std::isnan(*number)) {
            sqlite3_bind_double(insert, position, *number);
            return;
        }
    }
    // The bytes belong to the dataset or to the row reader and stay unchanged until the row has
    // been stepped, so SQLite may read them in place instead of copying every value first.
    sqlite3_bind_text(insert, position, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
}

}  // namespace

void SQLiteQueryEngine::loadTable(sqlite3* db, const TabularDataset& dataset) {
    const std::vector<std::string> names = SQLiteQueryEngine::tableColumnNames(dataset.headers);
    std::string definitions;
    std::string placeholders;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) {
            definitions += ", ";
            placeholders += ", ";
        }
        const ColumnType type = i < dataset.columnTypes.size() ? dataset.columnTypes[i] : ColumnType::string;
        definitions += quotedIdentifier(names[i]) + " " + declaredType(type);
        placeholders += "?";
    }
    execSimple(db, "CREATE TABLE \"data\" (" + definitions + ");");
    execSimple(db, "BEGIN TRANSACTION;");
    SQLiteStatement insert = prepare(db, "INSERT INTO \"data\" VALUES (" + placeholders + ");");

    std::vector<ColumnType> types(names.size(), ColumnType::string);
    std::copy_n(dataset.columnTypes.begin(), std::min(types.size(), dataset.columnTypes.size()), types.begin());
    RowFieldReader reader(dataset);
    const std::int64_t rowCount = dataset.rowCount();
    for (std::int64_t index = 0; index < rowCount; ++index) {
        const std::span<const std::string_view> fields = reader.read(index);
        for (std::size_t column = 0; column < types.size(); ++column) {
            const std::string_view value = column < fields.size() ? fields[column] : std::string_view();
            bindValue(insert.get(), static_cast<int>(column) + 1, value, types[column]);
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE) throw SQLiteQueryError::executionFailed(connectionError(db));
        sqlite3_reset(insert.get());
    }
    insert.reset();
    execSimple(db, "COMMIT;");
}

namespace {

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace

std::vector<std::string> SQLiteQueryEngine::tableColumnNames(const std::vector<std::string>& headers) {
    std::vector<std::string> names;
    names.reserve(headers.size());
    std::unordered_map<std::string, int> seen;  // lower-cased name → occurrences so far
    for (std::size_t i = 0; i < headers.size(); ++i) {
        std::string name(WhitespaceTrim::trimmed(headers[i]));
        if (name.empty()) name = "col_" + std::to_string(i + 1);
        const int occurrence = ++seen[lowerCased(name)];
        if (occurrence >= 2) name += "_" + std::to_string(occurrence);
        names.push_back(std::move(name));
    }
    return names;
}

void SQLiteQueryEngine::execSimple(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return;
    const std::string text = message ? std::string(message) : connectionError(db);
    sqlite3_free(message);
    throw SQLiteQueryError::executionFailed(text);
}

SQLQueryResult SQLiteQueryEngine::execute(std::string_view sql, const TabularDataset& dataset,
                                          std::int64_t maxResultRows) const {
    const auto start = std::chrono::steady_clock::now();
    const std::string_view query = WhitespaceTrim::trimmed(sql);
    if (query.empty()) throw SQLiteQueryError::executionFailed("Query cannot be empty.");
    std::string prefix(query.substr(0, 7));
    for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!prefix.starts_with("SELECT") && !prefix.starts_with("WITH") && !prefix.starts_with("EXPLAIN")) {
        throw SQLiteQueryError::readOnlyViolation();
    }

    SQLiteConnection db = openMemoryDatabase();
    // Large pages mean fewer page splits while a million rows are appended; the result is ignored.
    sqlite3_exec(db.get(),
                 "PRAGMA page_size = 65536; "
                 "PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF; PRAGMA temp_store = MEMORY;",
                 nullptr, nullptr, nullptr);
    loadTable(db.get(), dataset);
    execSimple(db.get(), "PRAGMA query_only = ON;");
    // From here on the connection runs only the user's statement: refuse the rest of the ways out.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    UserStatementGuard guard;
    sqlite3_set_authorizer(db.get(), authorizeUserStatement, &guard);

    SQLiteStatement statement = prepare(db.get(), query);
    guard.compiling = false;
    SQLQueryResult result;
    const int columnCount = statement ? sqlite3_column_count(statement.get()) : 0;
    for (int column = 0; column < columnCount; ++column) {
        const char* name = sqlite3_column_name(statement.get(), column);
        result.columns.push_back(name ? std::string(name) : "col_" + std::to_string(column + 1));
    }
    const std::int64_t cap = std::max<std::int64_t>(maxResultRows, 0);
    result.rows.reserve(static_cast<std::size_t>(std::min<std::int64_t>(cap, 256)));
    while (statement) {  // null when the text held no statement, only a comment
        const int status = sqlite3_step(statement.get());
        if (status == SQLITE_DONE) break;
        if (status != SQLITE_ROW) throw SQLiteQueryError::executionFailed(connectionError(db.get()));
        if (result.rowCount() >= cap) {
            result.truncated = true;
            break;
        }
        std::vector<std::string> row;
        row.reserve(static_cast<std::size_t>(columnCount));
        for (int column = 0; column < columnCount; ++column) row.push_back(columnText(statement.get(), column));
        result.rows.push_back(std::move(row));
    }
    result.executionTimeMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}
