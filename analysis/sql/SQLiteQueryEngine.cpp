// The query run: gate → open → limits → create "data" over the dataset → query-only, defensive,
// authorizer → prepare the first statement of the user's text → collect at most the cap. Handles
// are RAII-owned, so each failure path finalizes statements and closes the connection.
#include "analysis/sql/SQLiteQueryEngine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "analysis/sql/SQLiteAuthorizer.h"
#include "analysis/sql/SQLiteDatasetTable.h"
#include "analysis/sql/SQLiteHandles.h"
#include "analysis/sql/SQLiteQueryLimits.h"
#include "analysis/sql/WhitespaceTrim.h"
#include "engine/core/TextOrder.h"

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

std::string connectionError(sqlite3* db) { return sqlite3_errmsg(db); }

SQLiteQueryError interrupted() { return SQLiteQueryError::executionFailed(sqlite3_errstr(SQLITE_INTERRUPT)); }
SQLiteQueryError outOfMemory() { return SQLiteQueryError::executionFailed(sqlite3_errstr(SQLITE_NOMEM)); }

SQLiteConnection openMemoryDatabase() {
    SQLiteQueryLimits::applyProcessWide();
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
    SQLiteQueryLimits::apply(db.get());
    return db;
}

SQLiteStatement prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const int status = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    SQLiteStatement statement(raw);
    if (status != SQLITE_OK) throw SQLiteQueryError::executionFailed(connectionError(db));
    return statement;
}

// Keeps `interrupt` pointed at the running connection, and lets go of it before the connection
// closes (declare it after the connection).
class InterruptAttachment {
public:
    InterruptAttachment(QueryInterrupt* interrupt, sqlite3* db) : interrupt_(interrupt) {
        if (!interrupt_) return;
        interrupt_->attach(db);
        // sqlite3_interrupt only reaches statements that are running; the progress handler also
        // catches a request that came between two statements.
        sqlite3_progress_handler(db, 1000, stopRequested, interrupt_);
    }
    ~InterruptAttachment() {
        if (interrupt_) interrupt_->detach();
    }
    InterruptAttachment(const InterruptAttachment&) = delete;
    InterruptAttachment& operator=(const InterruptAttachment&) = delete;

private:
    static int stopRequested(void* interrupt) {
        return static_cast<QueryInterrupt*>(interrupt)->isInterrupted() ? 1 : 0;
    }

    QueryInterrupt* interrupt_;
};

// Steps `statement` and appends its rows to `result` as text: at most `maxResultRows` (a
// negative cap acts as 0), `truncated` when a row beyond them exists. A result that would hold
// more text than the result budget fails as out of memory.
void collectRows(sqlite3* db, sqlite3_stmt* statement, std::int64_t maxResultRows, SQLQueryResult& result) {
    const int columnCount = sqlite3_column_count(statement);
    const std::int64_t cap = std::max<std::int64_t>(maxResultRows, 0);
    const std::int64_t budget = SQLiteQueryLimits::resultBudgetBytes();
    std::int64_t resultBytes = 0;
    result.rows.reserve(static_cast<std::size_t>(std::min<std::int64_t>(cap, 256)));
    while (true) {
        const int status = sqlite3_step(statement);
        if (status == SQLITE_DONE) return;
        if (status != SQLITE_ROW) throw SQLiteQueryError::executionFailed(connectionError(db));
        if (result.rowCount() >= cap) {
            result.truncated = true;
            return;
        }
        std::vector<std::string> row;
        row.reserve(static_cast<std::size_t>(columnCount));
        for (int column = 0; column < columnCount; ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
            if (!text && sqlite3_errcode(db) == SQLITE_NOMEM) throw outOfMemory();
            resultBytes += static_cast<std::int64_t>(length + sizeof(std::string));
            if (resultBytes > budget) throw outOfMemory();
            row.emplace_back(text ? text : "", text ? length : 0);
        }
        result.rows.push_back(std::move(row));
    }
}

}  // namespace

std::vector<std::string> SQLiteQueryEngine::tableColumnNames(const std::vector<std::string>& headers) {
    std::vector<std::string> names;
    std::vector<std::string> lowered;
    names.reserve(headers.size());
    lowered.reserve(headers.size());
    std::unordered_map<std::string, int> occurrences;  // lower-cased name → occurrences so far
    std::unordered_set<std::string> taken;             // lower-cased names given to a column
    for (std::size_t i = 0; i < headers.size(); ++i) {
        std::string name(WhitespaceTrim::trimmed(headers[i]));
        if (name.empty()) name = "col_" + std::to_string(i + 1);
        lowered.push_back(lowerCased(name));
        names.push_back(std::move(name));
        taken.insert(lowered.back());  // every first occurrence keeps its name
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int occurrence = ++occurrences[lowered[i]];
        if (occurrence < 2) continue;
        // The n-th repeat is name_n, unless a header (a_2 beside two a) or an earlier repeat has it.
        for (int suffix = occurrence;; ++suffix) {
            std::string candidate = names[i] + "_" + std::to_string(suffix);
            if (taken.insert(lowerCased(candidate)).second) {
                names[i] = std::move(candidate);
                break;
            }
        }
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
                                          std::int64_t maxResultRows, QueryInterrupt* interrupt) const {
    const auto start = std::chrono::steady_clock::now();
    const std::string_view query = WhitespaceTrim::trimmed(sql);
    if (query.empty()) throw SQLiteQueryError::executionFailed("Query cannot be empty.");
    std::string prefix(query.substr(0, 7));
    for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!prefix.starts_with("SELECT") && !prefix.starts_with("WITH") && !prefix.starts_with("EXPLAIN")) {
        throw SQLiteQueryError::readOnlyViolation();
    }
    if (interrupt && interrupt->isInterrupted()) throw interrupted();
    SQLQueryResult result;
    try {
        result = run(query, dataset, maxResultRows, interrupt);
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    }
    result.executionTimeMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
}

SQLQueryResult SQLiteQueryEngine::run(std::string_view query, const TabularDataset& dataset, std::int64_t maxResultRows,
                                      QueryInterrupt* interrupt) {
    // The table's source and the authorizer outlive the connection; the connection outlives the
    // interrupt attachment and the statement (locals are destroyed in reverse order).
    SQLiteDatasetTableSource source;
    SQLiteAuthorizer authorizer;
    SQLiteConnection db = openMemoryDatabase();
    InterruptAttachment attachment(interrupt, db.get());
    // A table wider than SQLite allows fails as its declaration would, before millions of
    // columns are named for nothing.
    if (dataset.headers.size() > static_cast<std::size_t>(sqlite3_limit(db.get(), SQLITE_LIMIT_COLUMN, -1))) {
        throw SQLiteQueryError::executionFailed("too many columns on data");
    }
    source.dataset = &dataset;
    source.columnNames = tableColumnNames(dataset.headers);
    source.columnTypes.assign(source.columnNames.size(), ColumnType::string);
    std::copy_n(dataset.columnTypes.begin(), std::min(source.columnTypes.size(), dataset.columnTypes.size()),
                source.columnTypes.begin());
    source.interrupt = interrupt;
    // Sorts and temporary b-trees that SQLite still needs work in up to 64 MiB of memory and
    // spill to an unnamed temporary file beyond that; the result is ignored.
    sqlite3_exec(db.get(),
                 "PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF; "
                 "PRAGMA temp_store = FILE; PRAGMA cache_size = -65536;",
                 nullptr, nullptr, nullptr);
    if (SQLiteDatasetTable::registerModule(db.get(), source) != SQLITE_OK) {
        throw SQLiteQueryError::executionFailed(connectionError(db.get()));
    }
    execSimple(db.get(), std::string("CREATE VIRTUAL TABLE \"data\" USING ") + SQLiteDatasetTable::kModuleName + ";");
    execSimple(db.get(), "PRAGMA query_only = ON;");
    // From here on the connection runs only the user's statement: refuse the rest of the ways out.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    authorizer.install(db.get());

    SQLiteStatement statement = prepare(db.get(), query);
    authorizer.finishCompiling();
    SQLQueryResult result;
    const int columnCount = statement ? sqlite3_column_count(statement.get()) : 0;
    for (int column = 0; column < columnCount; ++column) {
        const char* name = sqlite3_column_name(statement.get(), column);
        result.columns.push_back(name ? std::string(name) : "col_" + std::to_string(column + 1));
    }
    if (statement) collectRows(db.get(), statement.get(), maxResultRows, result);  // null for a comment alone
    return result;
}
