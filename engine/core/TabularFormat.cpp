// TabularFormat names: the texts the CLI, the status bar and usage events use for each format.
#include "engine/core/TabularFormat.h"

// Maps each format to its lower-case text value and its display name, and finds a format from the
// former by searching the list of all formats.
std::string_view textValue(TabularFormat format) {
    switch (format) {
        case TabularFormat::csv: return "csv";
        case TabularFormat::tsv: return "tsv";
        case TabularFormat::jsonl: return "jsonl";
        case TabularFormat::json: return "json";
    }
    // Reached only by a value outside the enumerators.
    return "csv";
}

std::string_view displayName(TabularFormat format) {
    switch (format) {
        case TabularFormat::csv: return "CSV";
        case TabularFormat::tsv: return "TSV";
        case TabularFormat::jsonl: return "JSONL";
        case TabularFormat::json: return "JSON";
    }
    return "CSV";
}

std::optional<TabularFormat> tabularFormatFromText(std::string_view text) {
    // Comparing through textValue keeps both directions in step; a format absent from
    // kAllTabularFormats is never found.
    for (TabularFormat format : kAllTabularFormats) {
        if (textValue(format) == text) return format;
    }
    return std::nullopt;
}
