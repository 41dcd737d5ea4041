// parseJSONLRow: one stored JSON object decoded into one cell text per header. Runs on any
// thread; each thread keeps its parser, its writer for nested values and a few key → column
// tables, so decoding allocates nothing beyond the cells (and nothing at all when a scan decodes
// into the same cells row after row).
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/formats/json/JsonRowReader.h"
#include "engine/formats/json/JsonValueText.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/json/JsonLoading.h"

namespace {

// The columns of one header list by key. Rows of a dataset mostly repeat their keys in one
// order, so the column after the previous match is tried before the hash table.
class HeaderColumns {
public:
    static constexpr int kNone = -1;

    bool isFor(const std::vector<std::string>& headers) const { return valid_ && headers_ == headers; }

    void assign(const std::vector<std::string>& headers) {
        headers_ = headers;
        firstColumn_.clear();
        nextSameName_.assign(headers_.size(), kNone);
        isFirstOfName_.assign(headers_.size(), true);
        for (int column = static_cast<int>(headers_.size()) - 1; column >= 0; --column) {
            auto [entry, inserted] = firstColumn_.try_emplace(headers_[static_cast<std::size_t>(column)], column);
            if (!inserted) {
                nextSameName_[static_cast<std::size_t>(column)] = entry->second;
                isFirstOfName_[static_cast<std::size_t>(entry->second)] = false;
                entry->second = column;
            }
        }
        valid_ = true;
    }

    // The first column named `key`, or kNone. `expected` is a guess that is checked first.
    int columnOf(std::string_view key, int expected) const {
        if (expected >= 0 && expected < static_cast<int>(headers_.size()) &&
            isFirstOfName_[static_cast<std::size_t>(expected)] && headers_[static_cast<std::size_t>(expected)] == key) {
            return expected;
        }
        auto found = firstColumn_.find(key);
        return found == firstColumn_.end() ? kNone : found->second;
    }

    // The next column after `column` with the same name, or kNone.
    int nextSameName(int column) const { return nextSameName_[static_cast<std::size_t>(column)]; }

private:
    bool valid_ = false;                                     // false until assigned
    std::vector<std::string> headers_;                       // the header list this table serves
    std::unordered_map<std::string_view, int> firstColumn_;  // key → its first column (views into headers_)
    std::vector<int> nextSameName_;                          // per column, the next column of that name
    std::vector<bool> isFirstOfName_;                        // per column, no earlier column has its name
};

// The tables of the last few header lists this thread decoded rows for; two datasets decoded in
// turn (a comparison) each keep theirs.
const HeaderColumns& headerColumnsFor(const std::vector<std::string>& headers) {
    thread_local std::array<HeaderColumns, 4> tables;
    thread_local std::size_t nextVictim = 0;
    for (const HeaderColumns& table : tables) {
        if (table.isFor(headers)) return table;
    }
    HeaderColumns& table = tables[nextVictim];
    nextVictim = (nextVictim + 1) % tables.size();
    table.assign(headers);
    return table;
}

}  // namespace

namespace TabularEngine {

bool parseJSONLRowInto(std::string_view data, std::int64_t start, std::int64_t end,
                       const std::vector<std::string>& headers, std::vector<std::string>& cells) {
    cells.resize(headers.size());
    for (std::string& cell : cells) cell.clear();
    if (headers.empty()) return true;
    if (start < 0 || end < start || static_cast<std::uint64_t>(end) > data.size()) return false;

    thread_local JsonValueWriter writer;
    thread_local JsonOutput nested;
    thread_local std::string ignored;
    const HeaderColumns& columns = headerColumnsFor(headers);
    const std::string_view row = data.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));

    int expected = 0;
    const simdjson::error_code error = JsonRowReader::forEachMember(
        row, [&](std::string_view key, simdjson::ondemand::value& value) -> simdjson::error_code {
            const int column = columns.columnOf(key, expected);
            if (column == HeaderColumns::kNone) {
                // Not a column, but a row that is not valid JSON must still show empty cells.
                return JsonValueText::cellText(value, ignored, writer, nested);
            }
            expected = column + 1;
            std::string& cell = cells[static_cast<std::size_t>(column)];
            if (simdjson::error_code failed = JsonValueText::cellText(value, cell, writer, nested)) return failed;
            for (int same = columns.nextSameName(column); same != HeaderColumns::kNone;
                 same = columns.nextSameName(same)) {
                cells[static_cast<std::size_t>(same)] = cell;
            }
            return simdjson::SUCCESS;
        });
    if (error != simdjson::SUCCESS) {
        for (std::string& cell : cells) cell.clear();
        return false;
    }
    return true;
}

std::vector<std::string> parseJSONLRow(std::string_view data, std::int64_t start, std::int64_t end,
                                       const std::vector<std::string>& headers) {
    std::vector<std::string> cells;
    parseJSONLRowInto(data, start, end, headers, cells);
    return cells;
}

}  // namespace TabularEngine
