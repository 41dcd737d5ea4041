// PlainSearchPrefilter: the fast first step of a plain search with an ASCII needle. It looks at a
// row's stored bytes only: most rows it settles from them, and only the rest are then read cell
// by cell.
//
// What the bytes prove depends on how cells are stored:
//  - CSV and TSV: a cell's text is its bytes, except that a quoted field loses its enclosing
//    quotes and its doubled quotes become single ones. Every piece of the needle without a quote
//    therefore stands in the bytes of a row that matches; the longest such piece is looked for.
//    A row without any quote byte is its cells joined by delimiters: it matches exactly when the
//    needle, holding neither a quote nor the delimiter, stands in its bytes.
//  - JSON: a cell is a string's text, a number, true/false, or compact JSON for a nested value.
//    The needle stands in the row's bytes too, except where the row spells text differently from
//    its cells: escapes (a backslash), nested values re-written with sorted keys, no spaces and
//    escapes of their own such as "\/" (which matters only for needles holding JSON punctuation
//    or a backslash), and numbers with a fraction or an exponent, which are shown in their
//    shortest form (which matters only for needles made of number characters). Rows with such spellings are let through.
//
//     PlainSearchPrefilter prefilter(dataset, "customs hold", /*foldCase=*/true);
//     switch (prefilter.check(index)) { ... }
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/operations/AsciiNeedleMatcher.h"
#include "engine/core/TabularDataset.h"

class PlainSearchPrefilter {
public:
    // `needle`: one or more bytes below 0x80, already lower-cased when `foldCase`.
    PlainSearchPrefilter(const TabularDataset& dataset, std::string_view needle, bool foldCase);

    enum class Verdict {
        noMatch,      // no cell of the row contains the needle
        match,        // some cell does
        cellsDecide,  // the bytes do not tell: read the cells
    };

    // What the stored bytes of row `index` (0 ≤ index < rowCount) tell. A row whose byte range
    // runs past the dataset's bytes never matches.
    Verdict check(std::int64_t index) const;

private:
    bool jsonSpellsCellsDifferently(std::string_view row) const;

    const TabularDataset& dataset_;
    AsciiNeedleMatcher piece_;    // a piece of the needle that the bytes of every matching row hold
    bool json_;                   // rows are stored as JSON objects
    bool quoteFreeRowsCanMatch_;  // the needle holds neither a quote nor the delimiter (CSV, TSV)
    bool needleHasPunctuation_;   // the needle holds one of "{}[],:\\ (JSON only)
    bool needleIsNumberText_;     // the needle holds only bytes a number's text can hold (JSON only)
};
