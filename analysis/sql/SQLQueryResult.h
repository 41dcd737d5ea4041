// SQLQueryResult: the text form of one query's result, capped at the caller's row limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SQLQueryResult {
    std::vector<std::string> columns;            // result column names, in result order
    std::vector<std::vector<std::string>> rows;  // one text per column; NULL reads as ""
    double executionTimeMs = 0;                  // the whole execute call, up to the last row read
    bool truncated = false;                      // true when at least one row beyond the cap existed

    std::int64_t rowCount() const { return static_cast<std::int64_t>(rows.size()); }
    bool operator==(const SQLQueryResult&) const = default;
};
