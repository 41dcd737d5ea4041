// LoadOptions: the reading choices a user can make instead of detection (the CLI's reading
// options and the window's Reopen With… dialog build one). The default value detects everything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class QuoteMode : std::uint8_t {
    automatic,  // standard quoting, except a TSV whose quoted sections span lines of regular tab counts
    standard,   // a field starting with '"' is quoted
    none,       // quotes are ordinary bytes
};

struct LoadOptions {
    std::string encoding;           // an ICU converter name; empty: BOM, validation, detection
    std::optional<char> delimiter;  // one byte; none: detected
    QuoteMode quotes = QuoteMode::automatic;
    bool noHeader = false;        // the first row is data; columns are "Column 1", "Column 2"…
    std::uint64_t skipLines = 0;  // leading lines dropped before the header
    std::string commentPrefix;    // lines starting with it are dropped; empty: leading '#' lines detected
    std::string member;           // the member of a zip archive; empty: its only table file
    std::string jsonKey;          // the member of a wrapping JSON object; empty: its largest array

    bool operator==(const LoadOptions&) const = default;
};
