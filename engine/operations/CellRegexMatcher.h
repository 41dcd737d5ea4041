// CellRegexMatcher: one ICU regular expression applied to single cells, matched as UTF-8 through
// UText (no cell is converted to UTF-16). `^` and `$` are the cell's ends and no match can run
// past them.
//
// Cells that lie in the dataset's bytes (most delimited cells) are matched as a region of one
// UText over the whole buffer, which spares ICU a new input per cell; other cells (unescaped or
// repaired copies, JSON cells), and every cell when the pattern may hold a look-behind (which
// ICU lets see past a region's start), get a UText of their own on a second matcher. Empty
// cells take a result computed once.
//
//     CellRegexMatcher matcher("^9007.*5$", /*caseSensitive=*/false, dataset.data.view());
//     if (matcher.valid() && matcher.matches(cell)) ...
#pragma once

#include <string_view>

#include <unicode/uregex.h>
#include <unicode/utext.h>

class CellRegexMatcher {
public:
    // Compiles `pattern` (valid UTF-8), case-insensitive unless `caseSensitive`. `data` is the
    // buffer whose sub-ranges may be passed to matches() as views; it must outlive the matcher.
    CellRegexMatcher(std::string_view pattern, bool caseSensitive, std::string_view data);
    ~CellRegexMatcher();
    CellRegexMatcher(const CellRegexMatcher&) = delete;
    CellRegexMatcher& operator=(const CellRegexMatcher&) = delete;

    // False when the pattern does not compile; then nothing matches.
    bool valid() const { return cellMatcher_ != nullptr; }
    // True when the pattern matches somewhere in `cell` (valid UTF-8).
    bool matches(std::string_view cell);

private:
    bool matchesCopy(std::string_view cell);

    std::string_view data_;                        // the buffer matched by region
    URegularExpression* regionMatcher_ = nullptr;  // input: all of data_, bounded per cell
    URegularExpression* cellMatcher_ = nullptr;    // input: one cell outside data_
    UText whole_ = UTEXT_INITIALIZER;              // UTF-8 text over data_
    UText cell_ = UTEXT_INITIALIZER;               // UTF-8 text over the current outside cell
    bool emptyMatches_ = false;                    // the pattern's result for the empty cell
};
