// ColumnFilterMatcher: the cell test of one column filter.
#include "engine/operations/ColumnFilterMatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/NumberRule.h"
#include "engine/core/TextOrder.h"
#include "engine/core/Utf8.h"

namespace {
// Decides whether a cell passes one column filter. The constructor does the costly work once: it
// chooses text, number or date comparison, folds the needle, parses the bounds and prepares the
// quick forms, such as mantissa ranges for short decimals. After that, matches() tests one cell
// and matchLocated() a batch, both falling back to slower general rules for cells the quick forms
// cannot take. Text tests write to scratch buffers held by the matcher, so one matcher must not be
// used by two threads at once.
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// `text` equals `needle` (ASCII, lower case when folding) with 'A'–'Z' folded when `fold`.
bool sameFolded(std::string_view text, std::string_view needle, bool fold) {
    // Equal sizes also keep needle[i] in range in the loop below.
    if (text.size() != needle.size()) return false;
    if (!fold) return text == needle;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the text is folded here, so a needle that still held 'A'–'Z' would never match.
        if (foldAscii(text[i]) != needle[i]) return false;
    }
    return true;
}
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// The powers table must reach 10 to this power, since the interval constructor indexes it with
// every digit count from 0 up to and including this one.
constexpr int kInlineDigits = ShortDecimal::kMostDigits;
constexpr std::uint64_t kInlineMantissaEnd = 1000000000000000;  // 10^15: past every 15-digit mantissa

// The mantissa divided by an exact power of ten, one correctly rounded division: the value the
// number rule gives the same text.
double magnitudeOf(std::uint64_t mantissa, int fractionDigits) {
    // Both operands are exact as doubles, the mantissa because 10^15 is below 2^53, so only the
    // division rounds. Mantissa 1234 with 2 fraction digits gives 12.34.
    return static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
}

// NumberRule::parse, with its most common form read inline, since a filter on a number column
// parses every cell.
std::optional<double> parsedNumber(std::string_view text) {
    ShortDecimal decimal;
    if (!readShortDecimal(text, decimal)) return NumberRule::parse(text);
    const double magnitude = magnitudeOf(decimal.mantissa, decimal.fractionDigits);
    return decimal.negative ? -magnitude : magnitude;
}

// The first mantissa in [0, 10^15] whose magnitude with `fractionDigits` reaches `bound` (passes
// it when `!included`); 10^15 when none does. The magnitude never falls as the mantissa grows.
std::uint64_t firstMantissaReaching(int fractionDigits, double bound, bool included) {
    // Binary search, about 50 steps. With 1 fraction digit, a bound of 12.5 gives 125 when
    // included and 126 when not.
    std::uint64_t low = 0;
    // The end value is never tested itself; it remains as the answer when every smaller mantissa
    // falls short.
    std::uint64_t high = kInlineMantissaEnd;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        const double magnitude = magnitudeOf(middle, fractionDigits);
        if (included ? magnitude >= bound : magnitude > bound) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}
}  // namespace

// Turns a range of values into one half-open mantissa range, first_ up to but not including end_,
// for each pair of sign and fraction digit count, so a cell can be tested by comparing integers
// without a division. For 10 to 20, both included, one fraction digit gives 100 to 201 for
// positive cells: "20.0" has mantissa 200 and passes, "20.1" does not. The negative range for the
// same bounds is empty, 0 to 0.
ShortDecimalInterval::ShortDecimalInterval(double low, bool lowIncluded, double high, bool highIncluded) {
    for (int fractionDigits = 0; fractionDigits <= kInlineDigits; ++fractionDigits) {
        const auto positive = static_cast<std::size_t>(fractionDigits);
        const std::size_t negative = positive + kSlotsPerSign;
        // Without this case a NaN upper bound would leave the end at 10^15, and every positive
        // cell above the lower bound would pass.
        if (std::isnan(low) || std::isnan(high)) {  // no value compares with NaN
            first_[positive] = first_[negative] = 0;
            end_[positive] = end_[negative] = 0;
            continue;
        }
        // A positive cell's value is its magnitude; a negative cell's its negation, in
        // [low, high] when the magnitude is in [-high, -low].
        first_[positive] = firstMantissaReaching(fractionDigits, low, lowIncluded);
        end_[positive] = firstMantissaReaching(fractionDigits, high, !highIncluded);
        // The inclusion flags change sides together with the bounds. For "less than -2" without
        // fraction digits, the first mantissa is 3 and the end 10^15, so "-3" passes and "-2" does
        // not.
        first_[negative] = firstMantissaReaching(fractionDigits, -high, highIncluded);
        end_[negative] = firstMantissaReaching(fractionDigits, -low, !lowIncluded);
    }
}

ColumnFilterMatcher::ColumnFilterMatcher(const ColumnFilter& filter, ColumnType type, bool caseSensitive,
                                         std::string_view data)
    : op_(filter.op), caseSensitive_(caseSensitive) {
    upperIncluded_ = filterUpperBoundIncluded(filter);
    const bool textOperator = op_ == FilterOperator::contains || op_ == FilterOperator::notContains ||
                              op_ == FilterOperator::startsWith || op_ == FilterOperator::endsWith ||
                              op_ == FilterOperator::matches || filterOperatorTakesNoValue(op_);
    // Operators on text, patterns and emptiness look at the cell as written even in a number
    // column, so contains "5" searches the digits and not the value.
    if (!textOperator && isNumeric(type)) kind_ = Kind::number;
    // oneOf on a date column compares texts, so two spellings of one day count as different
    // members.
    if (!textOperator && type == ColumnType::date && op_ != FilterOperator::oneOf) kind_ = Kind::date;

    const std::string value = Utf8::repaired(filter.value);
    if (op_ == FilterOperator::matches) {
        regex_ = std::make_unique<CellRegexMatcher>(value, caseSensitive, data);
        // matches() needs only regex_ for this operator, so the needle, the bounds and the quick
        // forms are not prepared.
        return;
    }
    // The needle needs a copy of its own, because folded() may return a view into a scratch buffer
    // that the next call overwrites.
    needle_ = std::string(folded(value));
    // Tested after folding, since a needle can become ASCII on the way: a KELVIN SIGN ends as a
    // plain letter.
    asciiNeedle_ = TextOrder::isAscii(needle_);
    if (kind_ == Kind::number) {
        const std::optional<double> low = NumberRule::parse(filter.value);
        const std::optional<double> high = NumberRule::parse(filterUpperBound(filter));
        valueIsNumber_ = low.has_value();
        // A bound that does not parse becomes NaN, which fails every comparison and gives an empty
        // interval.
        number_ = low.value_or(NAN);
        upperNumber_ = high.value_or(NAN);
        // Must follow the assignments above, because decimalRangeOf() reads valueIsNumber_, both
        // numbers and upperIncluded_.
        decimalRange_ = decimalRangeOf(op_);
    } else if (kind_ == Kind::date) {
        const std::optional<DateSpan> low = DateKey::parse(filter.value);
        const std::optional<DateSpan> high = DateKey::parse(filterUpperBound(filter));
        // Operators with one bound need only the lower value to parse; a range needs both.
        valueIsDate_ = low.has_value() && (!filterOperatorTakesRange(op_) || high.has_value());
        date_ = low.value_or(DateSpan{});
        upperDate_ = high.value_or(DateSpan{});
    }
    if (op_ == FilterOperator::oneOf) {
        for (const std::string& member : filter.values) {
            // In a number column the members are split: those that parse are compared by value, so
            // "10" also finds "10.0", and the others as folded text.
            const std::optional<double> number = kind_ == Kind::number ? NumberRule::parse(member) : std::nullopt;
            if (!number) {
                textSet_.emplace(folded(Utf8::repaired(member)));
            } else if (std::isnan(*number)) {
                // NaN has no place in a sorted list and would break both the sort and the binary
                // search, so a flag stands for it.
                setHasNaN_ = true;
            } else {
                numbers_.push_back(*number == 0 ? 0.0 : *number);
            }
        }
        std::sort(numbers_.begin(), numbers_.end());
    }
    // The intervals and order tests describe the positive condition, so this flag turns the result
    // round for the batch loop.
    negated_ =
        op_ == FilterOperator::notEquals || op_ == FilterOperator::notContains || op_ == FilterOperator::notBetween;
    asciiTextEquality_ =
        asciiNeedle_ && (op_ == FilterOperator::equals || op_ == FilterOperator::notEquals) && !equalityIsByValue();
    shortNeedle_ = asciiTextEquality_ && needle_.size() <= 16;
    // The mask has 0xFF for each byte of the needle and zeros after it: "fedex" gives five 0xFF
    // bytes.
    if (shortNeedle_) {
        unsigned char ones[sizeof needleMasks_] = {};
        std::memset(ones, 0xFF, needle_.size());
        std::memcpy(needleMasks_.data(), ones, sizeof ones);
        std::memcpy(needleWords_.data(), needle_.data(), needle_.size());
    }
    // AsciiNeedleMatcher requires at least one byte, so an empty needle is left to textContains().
    // The needle is already folded, as a capital left in it would make the folding search match
    // nothing.
    if (asciiNeedle_ && !needle_.empty() && (op_ == FilterOperator::contains || op_ == FilterOperator::notContains)) {
        asciiContains_.emplace(needle_, !caseSensitive);
    }
    // When values decide, the needle's bytes need not occur in a passing cell: "10.0" equals 10
    // without being written the same way. A value that does not parse brings the comparison back
    // to text.
    const bool textDecides =
        kind_ == Kind::text || (kind_ == Kind::number && !valueIsNumber_) || (kind_ == Kind::date && !valueIsDate_);
    // Equality compares full lower-case forms, in which the KELVIN SIGN is a 'k': a row can equal
    // a needle holding 'k' without holding the byte, so such a needle gives no prefilter.
    const bool kelvinMayStandForK =
        op_ == FilterOperator::equals && !caseSensitive && needle_.find('k') != std::string::npos;
    // Only equals needs the KELVIN SIGN guard. With an ASCII needle, contains, starts with and
    // ends with compare bytes and fold nothing but 'A'–'Z', so a passing cell does hold the letter
    // itself.
    if (filterOperatorNeedsText(op_) && textDecides && asciiNeedle_ && !needle_.empty() && !kelvinMayStandForK)
        requiredAscii_ = needle_;
}

ColumnFilterMatcher::~ColumnFilterMatcher() = default;

// Gives the interval for the positive form of an operator; notEquals and notBetween share those of
// equals and between, and the callers negate. Operators without a numeric range get none.
std::optional<ShortDecimalInterval> ColumnFilterMatcher::decimalRangeOf(FilterOperator op) const {
    constexpr double kInfinity = HUGE_VAL;
    switch (op) {
        case FilterOperator::equals:
        case FilterOperator::notEquals:
            if (!valueIsNumber_) return std::nullopt;
            return ShortDecimalInterval(number_, true, number_, true);
        // An infinite end that is included never excludes a finite cell, so one-sided operators
        // need no separate code.
        case FilterOperator::less: return ShortDecimalInterval(-kInfinity, true, number_, false);
        case FilterOperator::lessOrEqual: return ShortDecimalInterval(-kInfinity, true, number_, true);
        case FilterOperator::greater: return ShortDecimalInterval(number_, false, kInfinity, true);
        case FilterOperator::greaterOrEqual: return ShortDecimalInterval(number_, true, kInfinity, true);
        case FilterOperator::between:
        case FilterOperator::notBetween: return ShortDecimalInterval(number_, true, upperNumber_, upperIncluded_);
        default: return std::nullopt;
    }
}

// Brings a text to the form in which needles and cells are compared. The result may view the
// argument itself or a scratch buffer, so it must be used before the next call. ASCII text skips
// normalization because it is already in NFC.
std::string_view ColumnFilterMatcher::folded(std::string_view text) {
    if (TextOrder::isAscii(text)) {
        if (caseSensitive_) return text;
        asciiBuffer_.assign(text);
        for (char& c : asciiBuffer_) c = foldAscii(c);
        return asciiBuffer_;
    }
    // Built at the first text that needs it, so a filter that meets only ASCII never pays for it.
    if (!caseSensitive_ && !lowercaser_) lowercaser_.emplace();
    const std::string_view lower = caseSensitive_ ? text : lowercaser_->lower(text);
    return TextOrder::nfcForm(lower, nfcBuffer_);
}

bool ColumnFilterMatcher::equalsNeedle(std::string_view cell) const {
    return sameFolded(cell, needle_, !caseSensitive_);
}

bool ColumnFilterMatcher::textEquals(std::string_view cell) {
    // An ASCII cell stays ASCII when folded, so it can equal only an ASCII needle and the buffers
    // are not touched.
    if (TextOrder::isAscii(cell)) return asciiNeedle_ && sameFolded(cell, needle_, !caseSensitive_);
    // Reached with ASCII needles too, because a cell holding a KELVIN SIGN can fold to one.
    return folded(cell) == needle_;
}

bool ColumnFilterMatcher::textContains(std::string_view cell) {
    if (needle_.empty()) return true;
    // Also right for cells with other characters: in UTF-8 every byte of those is 0x80 or above
    // and cannot be taken for an ASCII letter.
    if (asciiContains_) return asciiContains_->occursInText(cell);
    if (TextOrder::isAscii(cell)) return false;  // a needle with other characters
    return folded(cell).find(needle_) != std::string_view::npos;
}

bool ColumnFilterMatcher::textStartsWith(std::string_view cell) {
    // The size test comes first so that the compared prefix has exactly the needle's length.
    if (asciiNeedle_)
        return cell.size() >= needle_.size() && sameFolded(cell.substr(0, needle_.size()), needle_, !caseSensitive_);
    return !TextOrder::isAscii(cell) && folded(cell).starts_with(needle_);
}

bool ColumnFilterMatcher::textEndsWith(std::string_view cell) {
    if (asciiNeedle_) {
        // Without the size test, the subtraction would wrap for a cell shorter than the needle.
        return cell.size() >= needle_.size() &&
               sameFolded(cell.substr(cell.size() - needle_.size()), needle_, !caseSensitive_);
    }
    return !TextOrder::isAscii(cell) && folded(cell).ends_with(needle_);
}

bool ColumnFilterMatcher::numberEquals(std::string_view cell) const {
    ShortDecimal decimal;
    if (decimalRange_ && readShortDecimal(cell, decimal)) return decimalRange_->contains(decimal);
    const std::optional<double> number = parsedNumber(cell);
    if (!number) return false;
    // NaN counts as equal to NaN here, unlike in the order tests, so a filter on NaN finds the
    // cells holding it.
    return *number == number_ || (std::isnan(*number) && std::isnan(number_));
}

bool ColumnFilterMatcher::numberInOrder(std::string_view cell) const {
    ShortDecimal decimal;
    if (decimalRange_ && readShortDecimal(cell, decimal)) return decimalRange_->contains(decimal);
    const std::optional<double> parsed = parsedNumber(cell);
    if (!parsed) return false;
    const double number = *parsed;  // NaN fails every comparison below
    switch (op_) {
        case FilterOperator::less: return number < number_;
        case FilterOperator::lessOrEqual: return number <= number_;
        case FilterOperator::greater: return number > number_;
        case FilterOperator::greaterOrEqual: return number >= number_;
        // notBetween is answered as between here, and matches() inverts it.
        case FilterOperator::between:
        case FilterOperator::notBetween:
            return number >= number_ && (upperIncluded_ ? number <= upperNumber_ : number < upperNumber_);
        default: return false;
    }
}

// A bound is a span from start up to but not including end, and a cell counts by its start alone.
// For a bound spanning 100 to 200, a cell at 150 passes equals, "le" and "ge" but neither "lt" nor
// "gt".
bool ColumnFilterMatcher::dateInOrder(std::string_view cell) const {
    const std::optional<DateSpan> parsed = DateKey::parse(cell);
    if (!parsed) return false;
    const std::int64_t at = parsed->start;
    switch (op_) {
        case FilterOperator::equals:
        case FilterOperator::notEquals: return at >= date_.start && at < date_.end;
        case FilterOperator::less: return at < date_.start;
        case FilterOperator::lessOrEqual: return at < date_.end;
        case FilterOperator::greater: return at >= date_.end;
        case FilterOperator::greaterOrEqual: return at >= date_.start;
        case FilterOperator::between:
        case FilterOperator::notBetween:
            // An included upper bound lets in its whole span, while one written with "<" stops at
            // the span's start.
            return at >= date_.start && at < (upperIncluded_ ? upperDate_.end : upperDate_.start);
        default: return false;
    }
}

bool ColumnFilterMatcher::inSet(std::string_view cell) {
    if (kind_ == Kind::number) {
        // A cell that parses is settled by value alone and never reaches the text set, which holds
        // only members that are not numbers.
        if (const std::optional<double> number = parsedNumber(cell)) {
            if (std::isnan(*number)) return setHasNaN_;
            return std::binary_search(numbers_.begin(), numbers_.end(), *number == 0 ? 0.0 : *number);
        }
    }
    return textSet_.find(folded(cell)) != textSet_.end();
}

bool ColumnFilterMatcher::matches(std::string_view cell) {
    switch (op_) {
        case FilterOperator::isEmpty: return cell.empty();
        case FilterOperator::isNotEmpty: return !cell.empty();
        case FilterOperator::matches: return regex_->valid() && regex_->matches(cell);
        case FilterOperator::contains: return textContains(cell);
        case FilterOperator::notContains: return !textContains(cell);
        case FilterOperator::startsWith: return textStartsWith(cell);
        case FilterOperator::endsWith: return textEndsWith(cell);
        case FilterOperator::oneOf: return inSet(cell);
        case FilterOperator::equals:
        case FilterOperator::notEquals: {
            bool equal = false;
            if (!equalityIsByValue()) {
                equal = textEquals(cell);
            } else if (kind_ == Kind::number) {
                equal = numberEquals(cell);
            } else {
                equal = dateInOrder(cell);
            }
            // A cell that does not parse as the column's kind is not equal to the value, so
            // not-equals passes it.
            return op_ == FilterOperator::equals ? equal : !equal;
        }
        default: break;
    }
    // The ordered operators; "not between" passes every cell the range test does not.
    bool inOrder = false;  // texts have no order to filter by
    if (kind_ == Kind::number) inOrder = numberInOrder(cell);
    // With an unusable date bound no cell is in order, so between passes nothing and notBetween
    // everything.
    if (kind_ == Kind::date) inOrder = valueIsDate_ && dateInOrder(cell);
    return op_ == FilterOperator::notBetween ? !inOrder : inOrder;
}

// Writes a verdict only for fields whose data pointer is not null and leaves the other entries of
// `passes` as the caller set them. An empty cell must therefore come with a non-null pointer to be
// tested.
void ColumnFilterMatcher::matchLocated(const std::string_view* fields, std::size_t count, bool* passes) {
    const auto located = [&](std::size_t i) { return fields[i].data() != nullptr; };
    // The commonest filters in loops of their own, without a branch on the kind per field.
    if (asciiTextEquality_) {
        for (std::size_t i = 0; i < count; ++i)
            if (located(i)) passes[i] = textEqualityVerdict(fields[i]);
        return;
    }
    if (asciiContains_) {
        for (std::size_t i = 0; i < count; ++i)
            if (located(i)) passes[i] = containsVerdict(fields[i]);
        return;
    }
    if (!decimalRange_) {
        for (std::size_t i = 0; i < count; ++i)
            if (located(i)) passes[i] = matchesAscii(fields[i]);
        return;
    }
    // The batch buffers are members so that their capacity is reused from one call to the next.
    batchMantissas_.resize(count);
    batchSlots_.resize(count);
    // All fields are read in one pass, the unlocated ones included; the loop below skips their
    // results.
    readShortDecimals(fields, count, batchMantissas_.data(), batchSlots_.data());
    for (std::size_t i = 0; i < count; ++i) {
        if (!located(i)) continue;
        const std::uint8_t slot = batchSlots_[i];
        // Comparing with negated_ flips the verdict for the negative operators: for notBetween 10
        // and 20, "15" lies in the interval, and true != true refuses it. A field that was not
        // read as a short decimal has no valid slot and takes the general path.
        passes[i] = slot != kUnreadDecimal ? decimalRange_->contains(batchMantissas_[i], slot) != negated_
                                           : matchesAscii(fields[i]);
    }
}
