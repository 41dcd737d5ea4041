// Row formatting for the clipboard: one row as a CSV line, a three-line Markdown table or a
// pretty-printed JSON object, and the CSV quoting rule the exporter shares.
#include "engine/operations/RowFormatting.h"

#include <map>

#include "engine/formats/json/JsonWriter.h"
#include "engine/core/Utf8.h"

namespace {
// `text` with every "|" preceded by a backslash; nothing else is escaped.
std::string escapePipes(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '|') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// "| a | b |" over `count` items produced by `item(i)`; "|  |" for none.
template <typename Item>
std::string markdownLine(std::size_t count, Item&& item) {
    std::string line = "| ";
    for (std::size_t i = 0; i < count; ++i) {
        if (i) line += " | ";
        line += item(i);
    }
    line += " |";
    return line;
}

// The text of `column` in `texts`, or an empty one when there is none.
std::string_view textAt(const std::vector<std::string>& texts, std::int64_t column) {
    return column >= 0 && static_cast<std::size_t>(column) < texts.size()
               ? std::string_view(texts[static_cast<std::size_t>(column)])
               : std::string_view();
}

// The row's cells and the headers in the order `columns` names them (both as they are without it).
struct PickedRow {
    std::vector<std::string> cells;
    std::vector<std::string> headers;
};
PickedRow pick(const TabularDataset& dataset, const std::vector<std::string>& cells,
               std::span<const std::int64_t> columns) {
    PickedRow picked;
    picked.cells.reserve(columns.size());
    picked.headers.reserve(columns.size());
    for (const std::int64_t column : columns) {
        picked.cells.emplace_back(textAt(cells, column));
        picked.headers.emplace_back(textAt(dataset.headers, column));
    }
    return picked;
}
}  // namespace

std::string escapeCSVField(std::string_view field) {
    if (field.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(field);
    std::string quoted;
    quoted.reserve(field.size() + 2);
    quoted += '"';
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string formatRowAsCSV(const TabularDataset& dataset, std::int64_t index, FormattedColumns columns) {
    const RowCellsPtr row = dataset.row(index);
    const std::vector<std::string>& cells = columns ? pick(dataset, *row, *columns).cells : *row;
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) line += ',';
        line += escapeCSVField(cells[i]);
    }
    return line;
}

std::string formatRowAsMarkdown(const TabularDataset& dataset, std::int64_t index, FormattedColumns columns) {
    const RowCellsPtr row = dataset.row(index);
    const PickedRow picked = columns ? pick(dataset, *row, *columns) : PickedRow();
    const std::vector<std::string>& cells = columns ? picked.cells : *row;
    const std::vector<std::string>& headers = columns ? picked.headers : dataset.headers;
    std::string table = markdownLine(headers.size(), [&](std::size_t i) { return escapePipes(headers[i]); });
    table += '\n';
    table += markdownLine(headers.size(), [](std::size_t) { return std::string("---"); });
    table += '\n';
    table += markdownLine(cells.size(), [&](std::size_t i) { return escapePipes(cells[i]); });
    return table;
}

std::string formatRowAsJSON(const TabularDataset& dataset, std::int64_t index, FormattedColumns columns) {
    const RowCellsPtr row = dataset.row(index);
    const PickedRow picked = columns ? pick(dataset, *row, *columns) : PickedRow();
    const std::vector<std::string>& cells = columns ? picked.cells : *row;
    const std::vector<std::string>& headers = columns ? picked.headers : dataset.headers;
    std::map<std::string, std::string> members;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        members[headers[i]] = i < cells.size() ? cells[i] : std::string();  // a later equal name wins
    }
    try {
        std::string json = JsonWriter::writeStringObject(members, JsonWriter::Style::pretty);
        return Utf8::isValid(json) ? json : std::string("{}");
    } catch (const std::exception&) {
        return "{}";
    }
}
