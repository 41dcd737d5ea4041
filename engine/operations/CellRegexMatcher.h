// CellRegexMatcher: one ICU regular expression applied to single cells, matched as UTF-8 through
// UText (no cell is converted to UTF-16). `^` and `$` are the cell's ends and no match can run
// past them.
//
// A match that runs away (catastrophic backtracking, such as "^(a+)+$" against a long run of a's)
// is stopped by ICU's time limit and counts as no match, so one cell cannot hold a search for
// minutes.
//
// Cells that lie in the dataset's bytes (most delimited cells) are matched as a region of one
// UText over a window of the buffer, which spares ICU a new input per cell. ICU's UTF-8 UText
// holds at most 2^31 − 1 bytes, so the window covers up to kWindowBytes from the first cell that
// needs it and moves on when a cell lies past it: a file of any size is matched in place. Other
// cells (unescaped or
// repaired copies, JSON cells), and every cell when the pattern may hold a look-behind (which
// ICU lets see past a region's start), get a UText of their own on a second matcher. Empty
// cells take a result computed once.
//
//     CellRegexMatcher matcher("^9007.*5$", /*caseSensitive=*/false, dataset.data.view());
//     if (matcher.valid() && matcher.matches(cell)) ...
#pragma once

#include <cstdint>
#include <string_view>

#include <unicode/uregex.h>
#include <unicode/utext.h>

class CellRegexMatcher {
public:
    // ICU's time limit for one match, in its steps of the match engine (each a few thousand
    // backtracking steps; about 10 ms here). Ordinary patterns finish a cell in microseconds.
    static constexpr std::int32_t kMatchTimeLimit = 50;
    // Bytes of the buffer one region UText covers at most (ICU's UTF-8 UText takes int32 lengths).
    static constexpr std::int64_t kWindowBytes = std::int64_t{1} << 30;

    // Compiles `pattern` (valid UTF-8), case-insensitive unless `caseSensitive`. `data` is the
    // buffer whose sub-ranges may be passed to matches() as views; it must outlive the matcher.
    // `windowBytes` bounds the part of it one region input covers.
    CellRegexMatcher(std::string_view pattern, bool caseSensitive, std::string_view data,
                     std::int64_t windowBytes = kWindowBytes);
    ~CellRegexMatcher();
    CellRegexMatcher(const CellRegexMatcher&) = delete;
    CellRegexMatcher& operator=(const CellRegexMatcher&) = delete;

    // False when the pattern does not compile; then nothing matches.
    bool valid() const { return cellMatcher_ != nullptr; }
    // True when the pattern matches somewhere in `cell` (valid UTF-8).
    bool matches(std::string_view cell);

private:
    bool matchesCopy(std::string_view cell);
    // Points the region matcher at a window of data_ that holds `cell`; false when none can.
    bool coverWithWindow(std::string_view cell);

    std::string_view data_;                        // the buffer matched by region
    std::int64_t windowBytes_;                     // the most of it one region input covers
    std::string_view window_;                      // the part of data_ the region matcher reads now
    URegularExpression* regionMatcher_ = nullptr;  // input: window_, bounded per cell
    URegularExpression* cellMatcher_ = nullptr;    // input: one cell outside data_
    UText whole_ = UTEXT_INITIALIZER;              // UTF-8 text over window_
    UText cell_ = UTEXT_INITIALIZER;               // UTF-8 text over the current outside cell
    bool emptyMatches_ = false;                    // the pattern's result for the empty cell
};
