// DateKey: ISO-like dates and times as numbers that order like the instants they name, for
// filters on date columns. "2024-03-01", "2024-03-01T10:30", "2024-03-01 10:30:15.250Z",
// "2024-03-01T10:30+02:00" all read; the key counts microseconds from 1970-01-01 UTC, a time
// without a zone being taken as UTC.
//
// A value typed into a filter names a span as long as its last given part: "2024-03-01" is the
// whole day, "2024-03-01T10:30" that minute. A cell names the instant where its span starts.
//
//     std::optional<DateSpan> day = DateKey::parse("2024-03-01");   // [day start, next day start)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct DateSpan {
    std::int64_t start = 0;  // microseconds since 1970-01-01T00:00Z
    std::int64_t end = 0;    // first microsecond after the span
};

namespace DateKey {
// The span `text` names, or nothing when it does not start with YYYY-MM-DD (a valid day) or
// carries anything after the date that is not a time and zone.
std::optional<DateSpan> parse(std::string_view text);
}  // namespace DateKey
