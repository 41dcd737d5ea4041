// CellMatchHighlighter: finds where the window's search and the text filters of the filter bar
// match inside a cell's shown text, so the cell delegate can tint those characters. The patterns
// are prepared once per change of the query (setQuery); ranges() then costs one search over at
// most the first kMaxCharacters of a cell.
//
// It follows the filtering's rules as far as one cell's text goes: the search and the "contains"
// and "matches" filters ignore case; a regular expression is ICU's, as the filtering compiles it,
// with `^` and `$` at the cell's ends. The search applies to every data column, a filter to its
// own column. A match the filtering finds across two cells of a row (a plain search over the
// row's bytes) has no place to show in either cell.
//
//     highlighter.setQuery("hold", false, filters);
//     for (const auto& range : highlighter.ranges(3, cellText)) tint(range);
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "engine/operations/ColumnFilter.h"

class CellMatchHighlighter {
public:
    // Characters of a cell looked at, from its start: more than any column shows.
    static constexpr qsizetype kMaxCharacters = 1024;
    // Matches reported per cell at most.
    static constexpr int kMaxRanges = 32;

    struct Range {
        qsizetype start = 0;   // in UTF-16 units of the cell's text
        qsizetype length = 0;  // never 0

        bool operator==(const Range&) const = default;
    };

    CellMatchHighlighter();
    ~CellMatchHighlighter();
    CellMatchHighlighter(const CellMatchHighlighter&) = delete;
    CellMatchHighlighter& operator=(const CellMatchHighlighter&) = delete;

    // Prepares the patterns of a search (`useRegex`: a regular expression) and of the "contains"
    // and "matches" filters among `filters`. Returns false when nothing changed.
    bool setQuery(const QString& search, bool useRegex, const std::vector<ColumnFilter>& filters);
    // Whether any pattern applies to dataset column `column`.
    bool appliesTo(int column) const;
    // The matches in `text`, a cell of dataset column `column`, in order and not overlapping,
    // within the first kMaxCharacters characters.
    std::vector<Range> ranges(int column, const QString& text) const;

private:
    struct Pattern;

    QString search_;  // the query the patterns were made for
    bool useRegex_ = false;
    std::vector<ColumnFilter> filters_;
    std::vector<std::unique_ptr<Pattern>> patterns_;  // the search (column −1) and each text filter
};
