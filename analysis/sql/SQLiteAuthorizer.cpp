// The allow-list of functions, and the authorizer callback that applies it.
#include "analysis/sql/SQLiteAuthorizer.h"

#include <cctype>
#include <set>
#include <string>

#include <sqlite3.h>

namespace {

// Lower case. Everything else SQLite offers is refused.
// clang-format off
constexpr std::string_view kAllowedFunctions[] = {
    "->", "->>",
    // core scalar functions
    "abs", "char", "coalesce", "format", "glob", "hex", "ifnull", "iif", "instr", "length", "like",
    "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif", "printf", "quote", "random",
    "randomblob", "replace", "round", "rtrim", "sign", "soundex", "sqlite_version", "substr", "substring",
    "trim", "typeof", "unicode", "unlikely", "upper", "zeroblob",
    // aggregate functions
    "avg", "count", "group_concat", "sum", "total",
    // window functions
    "cume_dist", "dense_rank", "first_value", "lag", "last_value", "lead", "nth_value", "ntile",
    "percent_rank", "rank", "row_number",
    // date and time
    "current_date", "current_time", "current_timestamp", "date", "datetime", "julianday", "strftime", "time",
    "unixepoch",
    // math
    "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos", "cosh", "degrees",
    "exp", "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power", "radians", "sin", "sinh",
    "sqrt", "tan", "tanh", "trunc",
    // JSON
    "json", "json_array", "json_array_length", "json_extract", "json_group_array", "json_group_object",
    "json_insert", "json_object", "json_patch", "json_quote", "json_remove", "json_replace", "json_set",
    "json_type", "json_valid",
};
// clang-format on

const std::set<std::string_view>& allowedFunctions() {
    // Built once, on the first call; C++ makes this initialization thread-safe. The views point at
    // string literals, so they stay valid for the whole program.
    static const std::set<std::string_view> allowed(std::begin(kAllowedFunctions), std::end(kAllowedFunctions));
    return allowed;
}

}  // namespace

bool SQLiteAuthorizer::isAllowedFunction(std::string_view name) {
    std::string lower(name);
    // std::tolower is undefined for negative values, which a plain char can hold for bytes above
    // 127, hence the cast. "ABS" becomes "abs" and matches the list.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return allowedFunctions().count(lower) != 0;
}

// SQLite hands `this` back as the callback's first argument, so the object must stay at its
// address: finishCompiling on a copy would not reach the installed one.
void SQLiteAuthorizer::install(sqlite3* connection) { sqlite3_set_authorizer(connection, authorize, this); }

// SQLite calls this while it prepares a statement, once per action it finds; SQLITE_DENY makes the
// whole preparation fail with an error.
int SQLiteAuthorizer::authorize(void* self, int action, const char*, const char* second, const char*, const char*) {
    const auto* authorizer = static_cast<const SQLiteAuthorizer*>(self);
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH: return SQLITE_DENY;
        case SQLITE_PRAGMA: return authorizer->compiling_ ? SQLITE_DENY : SQLITE_OK;
        // For this action the function's name arrives in the second string; a null name is
        // refused.
        case SQLITE_FUNCTION: return second && isAllowedFunction(second) ? SQLITE_OK : SQLITE_DENY;
        default: return SQLITE_OK;
    }
}
