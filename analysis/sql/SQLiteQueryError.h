// SQLiteQueryError: why a query could not run. what() is the text the SQL sheet shows.
#pragma once

#include <stdexcept>
#include <string>

class SQLiteQueryError : public std::runtime_error {
public:
    enum class Kind {
        openFailed,         // the in-memory database could not be opened; carries SQLite's message
        executionFailed,    // loading, preparing or stepping failed; carries SQLite's message
        readOnlyViolation,  // the text does not begin with SELECT, WITH or EXPLAIN
    };

    static SQLiteQueryError openFailed(const std::string& message) { return {Kind::openFailed, message}; }
    static SQLiteQueryError executionFailed(const std::string& message) { return {Kind::executionFailed, message}; }
    static SQLiteQueryError readOnlyViolation() { return {Kind::readOnlyViolation, {}}; }

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }  // empty for readOnlyViolation

private:
    SQLiteQueryError(Kind kind, const std::string& message)
        : std::runtime_error(description(kind, message)), kind_(kind), message_(message) {}

    static std::string description(Kind kind, const std::string& message) {
        switch (kind) {
            case Kind::openFailed: return "SQLite open failed: " + message;
            case Kind::executionFailed: return "SQL Error: " + message;
            case Kind::readOnlyViolation: break;
        }
        return "Only read-only SELECT / WITH / EXPLAIN queries are permitted.";
    }

    Kind kind_;
    std::string message_;
};
