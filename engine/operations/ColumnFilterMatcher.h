// ColumnFilterMatcher: one column filter made ready to test cells, by the column's type:
//  - numbers (Int, Double columns): equals, one of and the ordered operators compare values by
//    the number rule, so "1" equals "1.0"; a cell that is not a number (the empty cell included)
//    passes no ordered comparison, and NaN equals only NaN;
//  - dates: a value names a span as long as its last part (a day, a minute; DateKey) and a cell
//    the instant it starts with: "equals 2024-03-01" holds every time of that day, "lt" is before
//    the span, "le" before its end, "between" from the low span's start to the high one's end (to
//    its start for an upper bound written "<…"); "not between" keeps every cell "between" refuses;
//  - everything else, and the text operators on every type: text. Equality and "one of" compare
//    the cells' full lower-case NFC forms (unless case-sensitive); contains, starts with and ends
//    with fold like the search: an ASCII needle folds 'A'–'Z' only, any other needle compares
//    full lower-case NFC forms. "matches" is a regular expression searched in the cell.
// Cells are tested without allocation once the reused buffers have grown. One matcher serves one
// thread.
//
//     ColumnFilterMatcher matcher(filter, ColumnType::string, /*caseSensitive=*/false, dataset.data.view());
//     if (matcher.matches(cell)) ...
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/ColumnType.h"
#include "engine/core/UnicodeLowercaser.h"
#include "engine/operations/AsciiNeedleMatcher.h"
#include "engine/operations/CellRegexMatcher.h"
#include "engine/operations/ColumnFilter.h"
#include "engine/operations/DateKey.h"
#include "engine/operations/ShortDecimal.h"
#include "engine/operations/ShortDecimalBatch.h"

// The short decimals whose values lie in an interval, as a range of mantissas for each sign and
// count of fraction digits: the number rule's value of such a cell never falls as its mantissa
// grows, so cells are tested by two integer comparisons, without converting them.
class ShortDecimalInterval {
public:
    // Values from `low` to `high`, each end in or out; a NaN end leaves the interval empty.
    ShortDecimalInterval(double low, bool lowIncluded, double high, bool highIncluded);

    bool contains(const ShortDecimal& decimal) const {
        return contains(decimal.mantissa,
                        static_cast<std::size_t>(decimal.fractionDigits) + (decimal.negative ? kSlotsPerSign : 0));
    }
    // The decimal of these digits in this slot (ShortDecimalBatch.h).
    bool contains(std::uint64_t mantissa, std::size_t slot) const {
        return mantissa >= first_[slot] && mantissa < end_[slot];
    }

private:
    static constexpr std::size_t kSlotsPerSign = kNegativeDecimalSlots;  // 0 to 15 fraction digits
    std::array<std::uint64_t, 2 * kSlotsPerSign> first_{};               // the first mantissa in the interval
    std::array<std::uint64_t, 2 * kSlotsPerSign> end_{};                 // past the last mantissa in the interval
};

class ColumnFilterMatcher {
public:
    // `data`: the dataset's bytes, which cells passed to matches() may point into (see
    // CellRegexMatcher); it must outlive the matcher.
    ColumnFilterMatcher(const ColumnFilter& filter, ColumnType type, bool caseSensitive, std::string_view data);
    ~ColumnFilterMatcher();
    ColumnFilterMatcher(const ColumnFilterMatcher&) = delete;
    ColumnFilterMatcher& operator=(const ColumnFilterMatcher&) = delete;

    // True when `cell` (valid UTF-8) passes the filter.
    bool matches(std::string_view cell);
    // matches() for a cell known to be all ASCII, with 24 bytes readable from its start and 16
    // past its end, as fields located in a dataset's padded bytes are: a text equality settles a
    // cell of another length inline, a number comparison a short decimal, "contains" an ASCII
    // needle 16 positions at a time.
    bool matchesAscii(std::string_view cell) {
        if (asciiTextEquality_) return textEqualityVerdict(cell);
        if (asciiContains_) return containsVerdict(cell);
        ShortDecimal decimal;
        if (decimalRange_ && readPaddedShortDecimal(cell, decimal)) return decimalRange_->contains(decimal) != negated_;
        return matches(cell);
    }
    // matchesAscii() for a batch of fields DelimitedColumnLocator found: passes[i] for each field
    // it resolved (unresolved ones are left as they are). Number comparisons read the batch's
    // short decimals together.
    void matchLocated(const std::string_view* fields, std::size_t count, bool* passes);

    // The ASCII text every row that passes must hold in one of its cells (lower case unless
    // case-sensitive), for a prefilter on the row's bytes; empty when there is none.
    const std::string& requiredAsciiText() const { return requiredAscii_; }

private:
    enum class Kind { text, number, date };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using TextSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

    // Equality compares numbers or dates rather than texts.
    bool equalityIsByValue() const {
        return (kind_ == Kind::number && valueIsNumber_) || (kind_ == Kind::date && valueIsDate_);
    }
    // matchesAscii's verdicts for the text equalities and the "contains" of an ASCII needle.
    bool textEqualityVerdict(std::string_view cell) const {
        const bool equal =
            cell.size() == needle_.size() && (shortNeedle_ ? equalsShortNeedle(cell.data()) : equalsNeedle(cell));
        return equal != negated_;
    }
    bool containsVerdict(std::string_view cell) const { return asciiContains_->occursInPaddedText(cell) != negated_; }
    // An ASCII cell as long as the ASCII needle equals it, folding 'A'–'Z' unless case-sensitive.
    bool equalsNeedle(std::string_view cell) const;
    // equalsNeedle() for a needle of at most 16 bytes and a cell with 16 readable bytes: the
    // cell's bytes as two words, cut to the needle's length and folded, against the needle's.
    bool equalsShortNeedle(const char* cell) const {
        std::uint64_t words[2];
        std::memcpy(words, cell, sizeof words);
        for (std::size_t i = 0; i < 2; ++i) {
            words[i] &= needleMasks_[i];
            if (!caseSensitive_) words[i] = foldedAsciiWord(words[i]);
        }
        return words[0] == needleWords_[0] && words[1] == needleWords_[1];
    }
    // Eight ASCII bytes with 'A'–'Z' lowered: a byte's high bit says, after one addition, whether
    // it reaches 'A' and, after another, whether it passes 'Z' (no addition carries below 0x80).
    static std::uint64_t foldedAsciiWord(std::uint64_t word) {
        const std::uint64_t upper = (word + 0x3F3F3F3F3F3F3F3F) & ~(word + 0x2525252525252525) & 0x8080808080808080;
        return word | upper >> 2;
    }
    bool textEquals(std::string_view cell);
    bool textContains(std::string_view cell);
    bool textStartsWith(std::string_view cell);
    bool textEndsWith(std::string_view cell);
    bool numberEquals(std::string_view cell) const;
    bool numberInOrder(std::string_view cell) const;
    bool dateInOrder(std::string_view cell) const;
    bool inSet(std::string_view cell);
    // The short decimals the ordered operators and numeric equality pass, before "not" applies.
    std::optional<ShortDecimalInterval> decimalRangeOf(FilterOperator op) const;
    // `text` prepared for comparison: lower case (unless case-sensitive) and NFC. Lives until the next call.
    std::string_view folded(std::string_view text);

    FilterOperator op_;
    Kind kind_ = Kind::text;
    bool caseSensitive_;
    std::string needle_;                          // the value, folded
    bool asciiNeedle_ = false;                    // needle_ is all ASCII: the byte paths apply
    bool asciiTextEquality_ = false;              // equals or does not equal, compared as texts, an ASCII needle
    bool shortNeedle_ = false;                    // ... of at most 16 bytes: needleWords_ hold it
    std::array<std::uint64_t, 2> needleWords_{};  // the needle's bytes, zeros after them
    std::array<std::uint64_t, 2> needleMasks_{};  // all ones over the needle's bytes
    bool negated_ = false;  // does not equal, does not contain, not between: passes what the test refuses
    std::optional<AsciiNeedleMatcher> asciiContains_;
    std::unique_ptr<CellRegexMatcher> regex_;
    double number_ = 0;  // the value (numbers)
    double upperNumber_ = 0;
    bool upperIncluded_ = true;                         // the range's upper bound is in it (not written "<…")
    bool valueIsNumber_ = false;                        // equals and one of on numbers compare numbers only then
    std::optional<ShortDecimalInterval> decimalRange_;  // numbers: what short decimal cells pass
    DateSpan date_;                                     // the value (dates)
    DateSpan upperDate_;
    bool valueIsDate_ = false;
    TextSet textSet_;              // one of: the values' folded texts
    std::vector<double> numbers_;  // one of on numbers: the values that are numbers, sorted
    bool setHasNaN_ = false;
    std::string requiredAscii_;
    // Opened on the first non-ASCII text: opening ICU's case mapper for every range of every
    // filter costs more than a selective filter's whole range, and ASCII cells never need it.
    std::optional<UnicodeLowercaser> lowercaser_;
    std::string asciiBuffer_;
    std::string nfcBuffer_;
    std::vector<std::uint64_t> batchMantissas_;  // matchLocated's decimals
    std::vector<std::uint8_t> batchSlots_;
};
