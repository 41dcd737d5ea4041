// Column filters: every operator by column type on a small table with empty cells, NaN,
// zero-padded identifiers, non-ASCII text and dates; filters with search and sort against a
// reference that tests decoded rows one by one; the date reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "OperationsFixtures.h"
#include "engine/core/NumberRule.h"
#include "engine/core/TextOrder.h"
#include "engine/operations/AsciiNeedleMatcher.h"
#include "engine/operations/ColumnFilterMatcher.h"
#include "engine/operations/ColumnFiltering.h"
#include "engine/operations/DateKey.h"
#include "engine/operations/ShortDecimal.h"
#include "engine/operations/ShortDecimalBatch.h"
#include "engine/operations/MultiKeySorting.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/RowFiltering.h"
#include "engine/operations/RowSorting.h"
#include "support/TestRandom.h"

namespace {
using Op = FilterOperator;

// Columns: 0 name (text), 1 id (zero-padded identifiers), 2 amount (numbers), 3 day (dates).
constexpr std::string_view kTable =
    "name,id,amount,day\n"
    "\xC3\x89mile,007,10,2024-03-01\n"  // 0  Émile
    "emile,7,9.5,2024-03-01T10:30\n"    // 1
    "ZOE,010,,2024-02-29\n"             // 2
    ",0007,nan,\n"                      // 3
    "Stra\xC3\x9F"
    "e,7,1.0e1,2025-01-01T00:30+02:00\n"  // 4  Straße
    "\"zo\"\"e\",x7,abc,not a date\n"     // 5  zo"e
    "Zoe Smith,07,-3,2024-03-02\n";       // 6

// Types are passed explicitly and in column order, so the expectations do not rest on how a load
// would type these cells: "007" is an identifier here, not the number 7. The seven rows are known
// by position (0 to 6) in the tests that use this table. An added row would also belong in the
// expected lists of the negated operators and in the firstRows(7) check.
DatasetPtr table() {
    return loadCsv(kTable, {ColumnType::string, ColumnType::idLeadingZero, ColumnType::doubleValue, ColumnType::date});
}

// The braces fill ColumnFilter by position, so this order has to follow the order of its fields.
// "One of" filters pass two empty texts to reach the list, and a "between" filter puts its second
// bound in `upper`, where a leading "<" leaves that bound out.
ColumnFilter filter(std::int64_t column, Op op, std::string value = {}, std::string upper = {},
                    std::vector<std::string> values = {}) {
    return ColumnFilter{column, op, std::move(value), std::move(upper), std::move(values)};
}
}  // namespace

// Each filter runs alone over the whole table, ignoring case, and the exact list of rows is
// compared, so both a missing row and a wrong order fail.
TEST(ColumnFiltering, EveryOperatorByColumnType) {
    const DatasetPtr dataset = table();
    // `expected` lists the passing row numbers in file order. An empty list means that nothing
    // passes, which is also how a filter that cannot work on its column shows up, such as "less"
    // on texts.
    struct Case {
        ColumnFilter filter;
        RowIndices expected;
    };
    // Date rows worth tracing: as a value, "2024-03-01" covers the whole day. Rows 0 (midnight)
    // and 1 (10:30) both start inside it, so they equal it and neither is greater. Row 6 starts at
    // 2024-03-02 00:00, just past the day, and is greater. Row 4 is 00:30 at +02:00, which is
    // 22:30 UTC on the day before. For numbers, "between 9.5 and <10" holds only row 1 (9.5), so
    // "not between" returns the six others.
    const Case cases[] = {
        // Text: case-insensitive, non-ASCII folded fully, NFC.
        {filter(0, Op::equals, "zoe"), {2}},
        {filter(0, Op::equals, "\xC3\xA9mile"), {0}},   // émile equals Émile
        {filter(0, Op::equals, "e\xCC\x81mile"), {0}},  // decomposed é too
        {filter(0, Op::equals, ""), {3}},
        {filter(0, Op::notEquals, "zoe"), {0, 1, 3, 4, 5, 6}},
        {filter(0, Op::contains, "ZO"), {2, 5, 6}},
        {filter(0, Op::contains, "\""), {5}},
        {filter(0, Op::contains, "STRASSE"), {}},  // like the search: no ß → ss
        {filter(0, Op::contains, "\xC3\x9F"), {4}},
        {filter(0, Op::contains, ""), {0, 1, 2, 3, 4, 5, 6}},
        {filter(0, Op::notContains, "zo"), {0, 1, 3, 4}},
        {filter(0, Op::startsWith, "zo"), {2, 5, 6}},
        {filter(0, Op::startsWith, "\xC3\xA9"), {0}},
        {filter(0, Op::endsWith, "E"), {0, 1, 2, 4, 5}},
        {filter(0, Op::matches, "^z.e$"), {2}},
        {filter(0, Op::matches, "("), {}},  // an invalid pattern: nothing
        {filter(0, Op::isEmpty), {3}},
        {filter(0, Op::isNotEmpty), {0, 1, 2, 4, 5, 6}},
        {filter(0, Op::oneOf, {}, {}, {"ZOE", "\xC3\x89MILE", ""}), {0, 2, 3}},
        {filter(0, Op::less, "m"), {}},  // texts have no order to filter by
        // Identifiers compare as text: "007" is not "7".
        {filter(1, Op::equals, "7"), {1, 4}},
        {filter(1, Op::equals, "007"), {0}},
        {filter(1, Op::startsWith, "0"), {0, 2, 3, 6}},
        {filter(1, Op::oneOf, {}, {}, {"07", "x7"}), {5, 6}},
        // Numbers: by value; NaN equals only NaN; non-numbers pass no ordered comparison.
        {filter(2, Op::equals, "10"), {0, 4}},
        {filter(2, Op::equals, "10.000"), {0, 4}},
        {filter(2, Op::equals, "NaN"), {3}},
        {filter(2, Op::equals, "abc"), {5}},  // a value that is no number: text
        {filter(2, Op::notEquals, "10"), {1, 2, 3, 5, 6}},
        {filter(2, Op::less, "10"), {1, 6}},
        {filter(2, Op::lessOrEqual, "10"), {0, 1, 4, 6}},
        {filter(2, Op::greater, "9.5"), {0, 4}},
        {filter(2, Op::greaterOrEqual, "9.5"), {0, 1, 4}},
        {filter(2, Op::between, "-3", "9.5"), {1, 6}},
        {filter(2, Op::between, "20", "1"), {}},
        // "<" leaves the upper bound out; "not between" keeps what "between" refuses, the
        // empty cell and the texts included.
        {filter(2, Op::between, "-3", "<9.5"), {6}},
        {filter(2, Op::notBetween, "-3", "9.5"), {0, 2, 3, 4, 5}},
        {filter(2, Op::notBetween, "9.5", "<10"), {0, 2, 3, 4, 5, 6}},
        {filter(2, Op::contains, "."), {1, 4}},  // text operators read the text
        {filter(2, Op::isEmpty), {2}},
        {filter(2, Op::oneOf, {}, {}, {"10", "-3", "nan", "abc"}), {0, 3, 4, 5, 6}},
        // Dates: a value is a span, a cell the instant it starts.
        {filter(3, Op::equals, "2024-03-01"), {0, 1}},
        {filter(3, Op::equals, "2024-03-01T10:30"), {1}},
        {filter(3, Op::equals, "2024-12-31T22:30"), {4}},  // the same instant in UTC
        {filter(3, Op::notEquals, "2024-03-01"), {2, 3, 4, 5, 6}},
        {filter(3, Op::less, "2024-03-01"), {2}},
        {filter(3, Op::lessOrEqual, "2024-03-01"), {0, 1, 2}},
        {filter(3, Op::greater, "2024-03-01"), {4, 6}},
        {filter(3, Op::greaterOrEqual, "2024-03-01T10:30"), {1, 4, 6}},
        {filter(3, Op::between, "2024-02-29", "2024-03-01"), {0, 1, 2}},
        {filter(3, Op::between, "2024-02-29", "<2024-03-01"), {2}},
        {filter(3, Op::notBetween, "2024-02-29", "<2024-03-01"), {0, 1, 3, 4, 5, 6}},
        {filter(3, Op::less, "not a date"), {}},
        {filter(3, Op::equals, "not a date"), {5}},  // no date: text
        {filter(3, Op::oneOf, {}, {}, {"2024-02-29", ""}), {2, 3}},
    };
    for (const Case& c : cases) {
        // A failed EXPECT_EQ does not stop the loop, so each message has to identify its own case.
        // The label leaves out the upper bound and the value list: a "one of" case shows an empty
        // value there.
        const std::string label = std::string(filterOperatorToken(c.filter.op)) + " '" + c.filter.value + "' column " +
                                  std::to_string(c.filter.column);
        EXPECT_EQ(filterRowsByColumns(*dataset, {c.filter}, false), c.expected) << label;
    }
}

TEST(ColumnFiltering, CaseSensitiveTextAndTheSameRowsFromJsonLines) {
    const DatasetPtr dataset = table();
    // With case kept, none of "ZOE", "zo\"e" and "Zoe Smith" is exactly "zoe". In the next check
    // only "Zoe Smith" has an upper-case Z followed by a lower-case o.
    EXPECT_EQ(filterRowsByColumns(*dataset, {filter(0, Op::equals, "zoe")}, true), RowIndices{});
    EXPECT_EQ(filterRowsByColumns(*dataset, {filter(0, Op::contains, "Zo")}, true), (RowIndices{6}));

    // No column types are passed here, so the ordered filter on column 0 below also checks that
    // the load treats `n` as ordered: on a text column "greater" would return no rows at all.
    const DatasetPtr json = loadCsv(
        "{\"name\":\"ZOE\",\"n\":3}\n{\"name\":\"zo\\\"e\",\"n\":12}\n{\"name\":\"Zoe\",\"n\":null}\n"
        "{\"name\":\"x\",\"n\":1.5e1}\n",
        {}, TabularFormat::jsonl);
    // Columns in header order: n, name.
    EXPECT_EQ(filterRowsByColumns(*json, {filter(1, Op::contains, "zo\"")}, false), (RowIndices{1}));
    // Rows 0 ("ZOE") and 2 ("Zoe") differ from the value in case alone. Row 1 has a quote inside
    // the name and stays out, which shows that the escape is decoded before the comparison.
    EXPECT_EQ(filterRowsByColumns(*json, {filter(1, Op::equals, "zoe")}, false), (RowIndices{0, 2}));
    // Compared as numbers, 12 and 1.5e1 (15) exceed 10 while 3 does not. A comparison as text
    // would put "3" after "10" and let row 0 through. The null in row 2 passes no ordered
    // comparison.
    EXPECT_EQ(filterRowsByColumns(*json, {filter(0, Op::greater, "10")}, false), (RowIndices{1, 3}));

    // The KELVIN SIGN lower-cases to 'k': "\u212Aelvin" equals "kelvin" ignoring case, in CSV and JSON.
    const DatasetPtr kelvinCsv = loadCsv(
        "unit\n\xE2\x84\xAA"
        "elvin\nkelvin\ncelsius\n");
    // The literal is split after \xAA because a hex escape takes in every hex digit that follows
    // it, and the "e" of "elvin" is one.
    const DatasetPtr kelvinJson = loadCsv(
        "{\"unit\":\"\xE2\x84\xAA"
        "elvin\"}\n{\"unit\":\"kelvin\"}\n{\"unit\":\"celsius\"}\n",
        {}, TabularFormat::jsonl);
    for (const DatasetPtr& kelvin : {kelvinCsv, kelvinJson}) {
        EXPECT_EQ(filterRowsByColumns(*kelvin, {filter(0, Op::equals, "kelvin")}, false), (RowIndices{0, 1}));
        // With case kept, the sign is at best an upper-case K, which is what NFC turns it into, so
        // only the row spelt with a plain "k" remains.
        EXPECT_EQ(filterRowsByColumns(*kelvin, {filter(0, Op::equals, "kelvin")}, true), (RowIndices{1}));
    }
}

// Several filters must all hold, so applying them together or one after the other on the earlier
// result has to give the same rows in the same order.
TEST(ColumnFiltering, ChipsAndTheirNarrowingOfAnEarlierResult) {
    const DatasetPtr dataset = table();
    // Traced on the table: "contains e" keeps rows 0, 1, 2, 4, 5 and 6. Of their amounts 10, 9.5,
    // empty, 1.0e1, abc and -3, only the first, second and fourth are above 0, which leaves 0, 1
    // and 4.
    const std::vector<ColumnFilter> both = {filter(0, Op::contains, "e"), filter(2, Op::greater, "0")};
    const RowIndices combined = filterRowsByColumns(*dataset, both, false);
    EXPECT_EQ(combined, (RowIndices{0, 1, 4}));
    const RowIndices first = filterRowsByColumns(*dataset, {both[0]}, false);
    // The fourth argument limits the work to the rows already found. Row 3, which the first filter
    // dropped, cannot come back.
    EXPECT_EQ(filterRowsByColumns(*dataset, {both[1]}, false, first), combined);
    // A filter on a column outside the table sees empty cells.
    EXPECT_EQ(filterRowsByColumns(*dataset, {filter(9, Op::isEmpty)}, false), firstRows(7));
    // The counterpart of the check above: a column outside the table has only empty cells, so "is
    // not empty" passes no row, and the negative index is not used to reach a cell.
    EXPECT_EQ(filterRowsByColumns(*dataset, {filter(-1, Op::isNotEmpty)}, false), RowIndices{});
    // No filters: the rows as given.
    EXPECT_EQ(filterRowsByColumns(*dataset, {}, false, std::span<const std::int64_t>(combined)), combined);
}

// A number cell compares by the value the number rule gives it, whichever way it is read: every
// ordered operator and equality, on awkward texts and on random decimals near the bounds.
// Equality with an ASCII value folds 'A'-'Z' and nothing else, in the word-wide comparison of
// located cells (values of up to 16 bytes) as in the plain one: '@' and '`', '[' and '{' differ.
TEST(ColumnFiltering, TextEqualityFoldsOnlyTheLetters) {
    // `equalIgnoringCase` is the answer for a folding comparison. The answer with case kept needs
    // no field, as it is plain equality of the bytes.
    struct Case {
        std::string value;
        std::string cell;
        bool equalIgnoringCase;
    };
    // Upper and lower case letters differ by the bit 0x20, and so do '@' (0x40) and '`' (0x60), or
    // '[' (0x5B) and '{' (0x7B). A fold that set this bit on every byte would wrongly make those
    // pairs equal. The alphabet rows have 16 and 17 bytes, one on each side of the limit for the
    // word-wide comparison. In "ABCDEFGHIJKLMNO@" the differing byte is the very last of the 16.
    // The "fedex " row checks that the lengths must match as well.
    const Case cases[] = {
        {"FedEx", "fEDeX", true},
        {"a@z", "A`Z", false},
        {"[x]", "{X}", false},
        {"az", "AZ", true},
        {"fedex", "fedex ", false},
        {"ABCDEFGHIJKLMNOP", "abcdefghijklmnop", true},
        {"ABCDEFGHIJKLMNO@", "abcdefghijklmno`", false},
        {"ABCDEFGHIJKLMNOPQ", "abcdefghijklmnopq", true},
        {"", "", true},
    };
    for (const Case& c : cases) {
        for (const bool caseSensitive : {false, true}) {
            const bool expected = caseSensitive ? c.value == c.cell : c.equalIgnoringCase;
            ColumnFilterMatcher matcher({0, Op::equals, c.value, {}, {}}, ColumnType::string, caseSensitive, {});
            // A located cell lies among other bytes, and a wide read may go past its end. The
            // padding consists of letters, so bytes beyond the cell would change the verdict if
            // they were compared.
            const std::string padded = c.cell + std::string(24, 'Q');
            const std::string_view located(padded.data(), c.cell.size());
            // Starts as the wrong answer, so the check below also fails if matchLocated leaves the
            // entry unwritten.
            bool inBatch = !expected;
            matcher.matchLocated(&located, 1, &inBatch);
            EXPECT_EQ(matcher.matches(c.cell), expected) << c.value << " / " << c.cell << " " << caseSensitive;
            EXPECT_EQ(matcher.matchesAscii(located), expected) << c.value << " / " << c.cell << " " << caseSensitive;
            EXPECT_EQ(inBatch, expected) << c.value << " / " << c.cell << " " << caseSensitive;
        }
    }
}

// "Contains" in a located cell (padding after it) finds what the search in a plain text finds:
// texts up to and past the needle plus 16 bytes, needles up to and past 16, with the bytes
// around 'A'-'Z' and 'a'-'z' that folding must leave alone.
TEST(ColumnFiltering, ContainsInLocatedCellsFindsWhatTheTextSearchFinds) {
    // '@' and '[' are the neighbours of 'A' and 'Z', '`' and '{' those of 'a' and 'z'. With only
    // ten different characters, short needles also turn up by chance, and near misses are
    // frequent.
    const std::string alphabet = "aAbBzZ@`[{";
    TestRandom random{8};
    // With `lowerOnly`, letters drawn in upper case are lowered by adding 32 and the four other
    // characters stay as drawn. Needles for a folding matcher are built this way, so
    // AsciiNeedleMatcher is given lower-case needles whenever `fold` is set.
    const auto randomText = [&](std::size_t size, bool lowerOnly) {
        std::string text;
        while (text.size() < size) {
            const char c = alphabet[random.next(static_cast<unsigned>(alphabet.size()))];
            text += lowerOnly && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        }
        return text;
    };
    for (int i = 0; i < 4000; ++i) {
        const bool fold = random.next(2) == 1;
        // Needles have 1 to 18 bytes and are never empty. Texts have 0 to 39, so some texts are
        // shorter than their needle and cannot contain it.
        const std::string needle = randomText(1 + random.next(18), fold);
        std::string text = randomText(random.next(40), false);
        // A long needle would almost never occur in a random text, and the agreement would then be
        // tested only on misses. About one round in three therefore plants the needle, provided
        // that it fits.
        if (random.next(3) == 0 && needle.size() <= text.size()) {  // plant it, in another case
            std::string planted = needle;
            for (char& c : planted) c = fold && c >= 'a' && c <= 'z' && random.next(2) ? static_cast<char>(c - 32) : c;
            // The start is drawn so that the whole needle fits: with 20 bytes of text and a needle
            // of 18 it is 0, 1 or 2. Replacing as many bytes as are put in keeps the length of the
            // text.
            text.replace(random.next(static_cast<unsigned>(text.size() - needle.size() + 1)), needle.size(), planted);
        }
        const AsciiNeedleMatcher matcher(needle, fold);
        // The padding is made of 'a', a character that needles use, so a match that runs past the
        // text would be reported: "ba" must not be found in a text that is just "b". The view
        // handed over ends where the text does, while the 16 bytes after it stay readable.
        const std::string padded = text + std::string(16, 'a');
        EXPECT_EQ(matcher.occursInPaddedText(std::string_view(padded.data(), text.size())), matcher.occursInText(text))
            << "'" << needle << "' in '" << text << "' fold " << fold;
    }
}

// The tests run in two stages. First the three readers of short decimals have to agree on every
// text. Then a matcher is built for every operator and bound, and its three ways of judging a cell
// (plain, located, in a batch) must give the verdict computed from NumberRule::parse.
TEST(ColumnFiltering, NumberCellsCompareByTheNumberRulesValue) {
    // Positions in this list matter: texts[40] to texts[43] are picked by index further down, as
    // bounds and as seeds for neighbouring values. The list has 43 entries, so 40 to 42 are its
    // last three and 43 is the first generated text. An insertion or removal moves other texts
    // into those places, and each of them must parse as a number, because its value is
    // dereferenced without a check.
    std::vector<std::string> texts = {"5.24",
                                      "-0",
                                      "0",
                                      "+7",
                                      "007",
                                      "7.",
                                      "1.5e3",
                                      "1500",
                                      "0x10",
                                      "nan",
                                      "-",
                                      "",
                                      ".5",
                                      "0.5",
                                      "0.1",
                                      "0.10",
                                      "-12.50",
                                      "-12.5",
                                      "1.2.3",
                                      "1e",
                                      "-0.0",
                                      "-7",
                                      "123456789012345",
                                      "1234567890123456",
                                      "12345678901234567890.5",
                                      "0.30000000000000004",
                                      "0.3",
                                      "9007199254740993",
                                      " 1",
                                      "1 ",
                                      "-inf",
                                      "1e400",
                                      "-.5",
                                      "+.",
                                      "1-2",
                                      "12-",
                                      "1..2",
                                      "-5.",
                                      "1/2",
                                      "12345678",
                                      "-1234567",
                                      "1234.5678",
                                      "12345678.87654321"};
    TestRandom random{3};
    for (int i = 0; i < 400; ++i) {
        // Seven digits joined with ten give 17, cut down to between 1 and 16. The first digit is
        // always 1, so no generated number gains leading zeros from the digits themselves.
        std::string digits =
            std::to_string(1000000 + random.next(1000000)) + std::to_string(1000000000 + random.next(1000000000));
        digits.resize(1 + random.next(16));
        // The point may fall at either end. For the digits "1234", 0 gives "0.1234", 2 gives
        // "12.34", and 4 gives "1234" with no point at all.
        const std::size_t point = random.next(static_cast<unsigned>(digits.size()) + 1);
        std::string text = (random.next(2) ? "-" : "") + digits.substr(0, point);
        if (point < digits.size()) text += (point == 0 ? "0." : ".") + digits.substr(point);
        texts.push_back(text);
    }
    // The same values spelt with one more fraction digit, and values one last digit beside them.
    for (std::size_t i = 40; i < 44; ++i) {
        const std::string& text = texts[i];
        // `fraction` is a string of its own because the insert below may reallocate `texts` and
        // leave the reference `text` dangling. A text without a point gets one first, so
        // "-1234567" yields "-1234567.0", "-1234567.1" and "-1234567.01": the first is the same
        // value, the others lie just beside it.
        const std::string fraction = text.find('.') == std::string::npos ? text + "." : text;
        texts.insert(texts.end(), {fraction + "0", fraction + "1", fraction + "01"});
    }
    // Every entry has to be a number, since the loop over the bounds dereferences its parsed
    // value. 9007199254740993 is 2^53 + 1, which a double cannot hold, and 1e-320 lies below the
    // smallest normal double, so exact decimals and rounded doubles could part ways here.
    const std::vector<std::string> bounds = {
        "0.3",     "-0",      "0",      "-12.5", "1500", "0.30000000000000004", "1e-320", "nan", "9007199254740993",
        texts[40], texts[41], texts[42]};
    // As fields located in a dataset's bytes: digits follow each, and must not be read.
    std::vector<std::string> paddedTexts;
    // These views point into `paddedTexts`, so they are made only after that vector is complete. A
    // later push_back could move its strings, and short strings commonly keep their characters
    // inside the string object.
    std::vector<std::string_view> fields;
    for (const std::string& text : texts) paddedTexts.push_back(text + std::string(24, '7'));
    for (std::size_t i = 0; i < texts.size(); ++i) fields.emplace_back(paddedTexts[i].data(), texts[i].size());
    fields.emplace_back();  // a field the locator left unresolved has no data: never read
    std::vector<std::uint64_t> mantissas(fields.size());
    // A slot carries the number of fraction digits and the sign in one byte: kNegativeDecimalSlots
    // is added for a negative number. kUnreadDecimal marks a field that the batch did not take.
    std::vector<std::uint8_t> slots(fields.size());
    readShortDecimals(fields.data(), fields.size(), mantissas.data(), slots.data());
    EXPECT_EQ(slots.back(), kUnreadDecimal);
    // The reading of located fields, one at a time and in a batch (which takes up to 8 bytes),
    // spells the same short decimals as the plain one.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        ShortDecimal plain;
        ShortDecimal located;
        const bool isShort = readShortDecimal(text, plain);
        // The return value has to agree before anything else is compared: for a text that is no
        // short decimal, the contents of `plain` and `located` are not looked at.
        ASSERT_EQ(readPaddedShortDecimal(fields[i], located), isShort) << text;
        // The batch must take exactly the short decimals of up to 8 bytes, no more and no fewer.
        // "1234.5678" has 9 bytes with its point, so its slot has to read kUnreadDecimal whatever
        // the one-at-a-time readers say.
        EXPECT_EQ(slots[i] != kUnreadDecimal, isShort && text.size() <= 8) << text;
        if (!isShort) continue;
        EXPECT_EQ(located.mantissa, plain.mantissa) << text;
        EXPECT_EQ(located.fractionDigits, plain.fractionDigits) << text;
        EXPECT_EQ(located.negative, plain.negative) << text;
        // For a field the batch did not take, the slot is the whole answer, and its mantissa is
        // not compared.
        if (slots[i] == kUnreadDecimal) continue;
        EXPECT_EQ(mantissas[i], plain.mantissa) << text;
        EXPECT_EQ(slots[i], plain.fractionDigits + (plain.negative ? kNegativeDecimalSlots : 0)) << text;
    }
    const auto value = [](const std::string& text) { return NumberRule::parse(text); };
    for (const std::string& bound : bounds) {
        // `b` and `upper` are captured by reference in the predicates below, which are used only
        // within this pass of the loop.
        const double b = *value(bound);
        const double upper = *value(texts[43]);
        // `holds` judges the number of a cell in plain double arithmetic. Cells that are no
        // numbers never reach it and are settled where `expected` is computed.
        struct Case {
            Op op;
            std::function<bool(double)> holds;
        };
        // NaN needs care in these predicates. Equality spells out the case of two NaNs, as x == b
        // is false for them. With the bound "nan", std::min(b, upper) and std::max(b, upper) both
        // return b, so "between" holds for nothing and "not between" for everything. The bounds
        // "0" and "-0" are equal as doubles, so either one matches both spellings.
        const Case cases[] = {
            {Op::equals, [&](double x) { return x == b || (std::isnan(x) && std::isnan(b)); }},
            {Op::less, [&](double x) { return x < b; }},
            {Op::lessOrEqual, [&](double x) { return x <= b; }},
            {Op::greater, [&](double x) { return x > b; }},
            {Op::greaterOrEqual, [&](double x) { return x >= b; }},
            {Op::between, [&](double x) { return x >= std::min(b, upper) && x <= std::max(b, upper); }},
            {Op::notEquals, [&](double x) { return !(x == b || (std::isnan(x) && std::isnan(b))); }},
            {Op::notBetween, [&](double x) { return !(x >= std::min(b, upper) && x <= std::max(b, upper)); }},
        };
        for (const Case& c : cases) {
            const bool range = c.op == Op::between || c.op == Op::notBetween;
            // A "between" filter whose lower bound is above its upper one passes no rows, so the
            // two texts are swapped when needed. This keeps the filter in step with the min and
            // max of the predicates. A NaN bound is not swapped, because `upper < b` is then
            // false.
            const std::string low = range && upper < b ? texts[43] : bound;
            const std::string high = range && upper < b ? bound : texts[43];
            ColumnFilterMatcher matcher({0, c.op, low, high, {}}, ColumnType::doubleValue, false, {});
            // A plain array, because std::vector<bool> packs its elements into bits and has no
            // bool pointer to hand to matchLocated.
            const std::unique_ptr<bool[]> batchPasses(new bool[fields.size()]);
            batchPasses[fields.size() - 1] = true;  // an unresolved field's verdict is the caller's
            matcher.matchLocated(fields.data(), fields.size(), batchPasses.get());
            // The entry was set to true beforehand, and matchLocated has to leave it that way for
            // the field without data. The loop below stops at texts.size() and so does not visit
            // it.
            EXPECT_TRUE(batchPasses[fields.size() - 1]);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const std::string& cell = texts[i];
                const std::optional<double> number = value(cell);
                // A cell that is no number passes the two negated operators and fails the six
                // others. The predicates of the negated operators already contain the negation, so
                // a cell that is a number goes through `holds` in the same way in both branches.
                const bool expected = c.op == Op::notEquals || c.op == Op::notBetween ? !number || c.holds(*number)
                                                                                      : number && c.holds(*number);
                EXPECT_EQ(matcher.matches(cell), expected)
                    << "'" << cell << "' op " << static_cast<int>(c.op) << " '" << bound << "'";
                EXPECT_EQ(matcher.matchesAscii(fields[i]), expected)
                    << "located '" << cell << "' op " << static_cast<int>(c.op) << " '" << bound << "'";
                EXPECT_EQ(batchPasses[i], expected)
                    << "in a batch '" << cell << "' op " << static_cast<int>(c.op) << " '" << bound << "'";
            }
        }
    }
}

// EveryOperatorByColumnType shows that an unusable filter quietly passes no rows. Here the same
// kinds of mistake have to be reported instead: a bound that is no number, also behind a "<", an
// ordered operator on a text or identifier column, a thirteenth month, and a pattern with an open
// group.
TEST(ColumnFiltering, ProblemsOfAFilterForItsColumn) {
    EXPECT_FALSE(columnFilterProblem(filter(2, Op::between, "1", "2"), ColumnType::doubleValue));
    EXPECT_TRUE(columnFilterProblem(filter(2, Op::between, "1", "x"), ColumnType::integer));
    EXPECT_FALSE(columnFilterProblem(filter(2, Op::notBetween, "1", "<2"), ColumnType::integer));
    EXPECT_TRUE(columnFilterProblem(filter(2, Op::notBetween, "1", "<x"), ColumnType::integer));
    EXPECT_TRUE(columnFilterProblem(filter(0, Op::notBetween, "1", "2"), ColumnType::string));
    EXPECT_TRUE(columnFilterProblem(filter(0, Op::less, "1"), ColumnType::string));
    EXPECT_TRUE(columnFilterProblem(filter(0, Op::less, "1"), ColumnType::idLeadingZero));
    EXPECT_TRUE(columnFilterProblem(filter(3, Op::greater, "2024-13-01"), ColumnType::date));
    EXPECT_FALSE(columnFilterProblem(filter(3, Op::greater, "2024-12-01"), ColumnType::date));
    EXPECT_TRUE(columnFilterProblem(filter(0, Op::matches, "(a"), ColumnType::string));
    // No operator offered for texts may be an ordered one, and each must survive the way to its
    // token and back.
    for (const Op op : filterOperatorsFor(ColumnType::string)) {
        EXPECT_FALSE(filterOperatorIsOrdered(op));
        EXPECT_EQ(filterOperatorFromToken(filterOperatorToken(op)), op);
    }
    // Sixteen is the full set used in the table of cases above: ten that do not depend on an order
    // (such as "equals", "contains" and "is empty") and the six ordered ones. An operator added
    // for dates changes this count.
    EXPECT_EQ(filterOperatorsFor(ColumnType::date).size(), 16u);
}

// Keys count microseconds from 1970-01-01 in UTC: one day is 86,400 seconds, hence 86'400'000'000,
// and earlier days are negative. A fraction of .25 seconds adds 250'000. The distance from start
// to end follows the precision of the text, so a time given to the minute covers 60'000'000.
TEST(ColumnFiltering, DateKeyReadsDatesTimesAndZones) {
    // value() throws on an empty result, so a text that unexpectedly fails to parse ends the test
    // instead of yielding a meaningless number.
    const auto start = [](std::string_view text) { return DateKey::parse(text).value().start; };
    EXPECT_EQ(start("1970-01-02"), 86'400'000'000);
    EXPECT_EQ(start("2024-03-01T10:30"), start("2024-03-01 10:30:00"));
    EXPECT_EQ(start("2024-03-01T10:30+02:00"), start("2024-03-01T08:30Z"));
    EXPECT_EQ(start("2024-03-01T10:30:15.25"), start("2024-03-01T10:30:15") + 250'000);
    EXPECT_EQ(DateKey::parse("2024-03-01T10:30")->end - start("2024-03-01T10:30"), 60'000'000);
    EXPECT_LT(start("1969-12-31"), 0);
    // In turn: no leap day in 2023, month zero, a month of one digit, a character after the date,
    // hour 25, and an empty text. Each must be refused as a whole, not read in part.
    for (const char* bad : {"2023-02-29", "2024-00-10", "2024-3-01", "2024-03-01x", "2024-03-01T25:00", ""}) {
        EXPECT_FALSE(DateKey::parse(bad).has_value()) << bad;
    }
}

namespace {
// A random table of the kinds of cell the filters treat apart, as CSV and as JSON Lines.
std::vector<DatasetPtr> randomTables() {
    // The entry with quotes is already in its CSV spelling, outer quotes included, and is written
    // to the CSV as it stands. "1" and "1.0" are equal as numbers but not as texts, so a filter
    // that compares the wrong way shows.
    static const char* kTexts[] = {"FedEx", "fedex", "UPS", "", "\xC3\x89l\xC3\xA9", "a,b", "\"q\"\"t\"", "DHL x"};
    static const char* kNumbers[] = {"1", "1.0", "-2", "", "nan", "abc", "10", "2.5"};
    static const char* kDates[] = {"2024-01-01", "2024-01-01T12:00", "", "2023-12-31", "2024-02-29"};
    TestRandom random{11};
    std::string csv = "carrier,cost,day,code\n";
    std::string json;
    for (int row = 0; row < 300; ++row) {
        const std::string text = random.pick(kTexts);
        const std::string number = random.pick(kNumbers);
        const std::string day = random.pick(kDates);
        const std::string code = "0" + std::to_string(random.next(40));
        // A text with a comma or a quote starts out here as an empty quoted field and gets its
        // proper spelling from one of the two lines below. A new text of that kind in kTexts needs
        // a line of its own, or the CSV cell would be empty while the JSON cell holds the text.
        std::string quoted = text.find_first_of(",\"") == std::string::npos ? text : "\"\"";
        if (text == "a,b") quoted = "\"a,b\"";
        if (text == "\"q\"\"t\"") quoted = text;
        csv += quoted + "," + number + "," + day + "," + code + "\n";
        // Every quote of the entry is escaped, so the JSON cell decodes to all six characters,
        // whereas the CSV cell decodes to q"t. The two tables need not give the same rows, as the
        // expected result is worked out separately for each.
        std::string jsonText = text == "\"q\"\"t\"" ? "\\\"q\\\"\\\"t\\\"" : text;
        json += "{\"carrier\":\"" + jsonText + "\",\"cost\":\"" + number + "\",\"day\":\"" + day + "\",\"code\":\"" +
                code + "\"}\n";
    }
    const std::vector<ColumnType> types = {ColumnType::string, ColumnType::doubleValue, ColumnType::date,
                                           ColumnType::idLeadingZero};
    return {loadCsv(csv, types), loadCsv(json, types, TabularFormat::jsonl)};
}

// The rows that pass, tested on decoded rows one at a time.
RowIndices referenceFilter(const TabularDataset& dataset, const RowFilterQuery& query) {
    // The search itself is done by filterRowIndices. What this reference checks independently is
    // the column filters, judged on decoded cells, and the way they combine with the search. The
    // search result sets the order of the rows, and a query without filters returns it unchanged.
    const RowIndices searched = filterRowIndices(dataset, query.search, query.isRegex, query.caseSensitive);
    RowIndices rows;
    for (const std::int64_t index : searched) {
        const RowCellsPtr cells = dataset.row(index);
        bool passes = true;
        for (const ColumnFilter& f : query.filters) {
            // The column indexes the types and the decoded cells directly, so a query passed to
            // this reference must name columns inside the table, unlike filterRowsByColumns, which
            // accepts others.
            ColumnFilterMatcher matcher(f, dataset.columnTypes[static_cast<std::size_t>(f.column)], query.caseSensitive,
                                        {});
            passes = passes && matcher.matches((*cells)[static_cast<std::size_t>(f.column)]);
        }
        if (passes) rows.push_back(index);
    }
    return rows;
}

// -1, 0 or 1 as cell x sorts before, with or after cell y under `key`, by the one-key sort's rule:
// numbers of a numeric column first in both directions (NaN after the other numbers), then texts.
int compareCells(const TabularDataset& dataset, const SortKey& key, std::int64_t x, std::int64_t y) {
    const std::string a = dataset.cell(x, key.column);
    const std::string b = dataset.cell(y, key.column);
    // The direction is applied only between two numbers or between two texts. The returns for a
    // number against a text, and for NaN, leave it out, so those groups keep their places when the
    // key is descending. Descending, 10 against 2.5 gives -1 and so does 10 against "abc", while
    // NaN against 10 still gives 1.
    const int direction = key.ascending ? 1 : -1;
    if (isNumeric(dataset.columnTypes[static_cast<std::size_t>(key.column)])) {
        const std::optional<double> m = NumberRule::parse(a);
        const std::optional<double> n = NumberRule::parse(b);
        if (m && !n) return -1;
        if (!m && n) return 1;
        if (m && n) {
            if (std::isnan(*m) || std::isnan(*n))
                return std::isnan(*m) == std::isnan(*n) ? 0 : (std::isnan(*m) ? 1 : -1);
            return *m == *n ? 0 : (*m < *n ? -direction : direction);
        }
    }
    const int order = TextOrder::compare(a, b);
    return order == 0 ? 0 : (order < 0 ? -direction : direction);
}

// Stable sort by several keys, cell by cell.
RowIndices referenceSort(const TabularDataset& dataset, RowIndices rows, const std::vector<SortKey>& keys) {
    // The first key on which the two rows differ decides. If all keys tie, the answer is false
    // both ways, which makes the rows equivalent, and the stable sort then keeps their input
    // order.
    std::stable_sort(rows.begin(), rows.end(), [&](std::int64_t x, std::int64_t y) {
        for (const SortKey& key : keys) {
            if (const int order = compareCells(dataset, key, x, y)) return order < 0;
        }
        return false;
    });
    return rows;
}
}  // namespace

TEST(ColumnFiltering, FiltersWithSearchAndSortMatchAReferenceOverTheRows) {
    // The fields are the search text, whether it is a regular expression, whether case counts, and
    // the filters. The mix covers filters alone, search alone, both together, and two filters at
    // once.
    const std::vector<RowFilterQuery> queries = {
        {"", false, false, {filter(0, Op::equals, "fedex")}},
        {"", false, false, {filter(0, Op::contains, "a,b")}},
        {"", false, false, {filter(0, Op::contains, "q\"")}},
        {"", false, true, {filter(0, Op::equals, "FedEx"), filter(1, Op::between, "1", "10")}},
        {"ups", false, false, {filter(1, Op::notEquals, "1")}},
        {"^2024", true, false, {filter(2, Op::less, "2024-01-02"), filter(3, Op::startsWith, "01")}},
        {"\xC3\xA9", false, false, {filter(0, Op::oneOf, {}, {}, {"\xC3\x89L\xC3\x89", "dhl x"})}},
        {"", false, false, {filter(1, Op::isEmpty), filter(0, Op::notContains, "x")}},
        {"x", false, false, {}},
    };
    const std::vector<std::vector<SortKey>> sorts = {
        {{0, true}, {1, false}}, {{1, true}, {2, false}, {3, true}}, {{2, false}, {0, true}}};
    for (const DatasetPtr& dataset : randomTables()) {
        for (std::size_t q = 0; q < queries.size(); ++q) {
            const RowIndices expected = referenceFilter(*dataset, queries[q]);
            // The grain must not influence the result: 7 is far below the 300 rows and SIZE_MAX
            // far above, so the same query runs both finely divided and undivided.
            for (std::size_t grain : {std::size_t{7}, SIZE_MAX}) {
                const ParallelRanges::ScopedGrain ranges(grain);
                EXPECT_EQ(filterDisplayedRows(*dataset, queries[q]), expected) << "query " << q << " grain " << grain;
            }
            for (const std::vector<SortKey>& keys : sorts) {
                const ParallelRanges::ScopedGrain ranges(13);
                // Sorting starts from the rows of the reference, not from those of
                // filterDisplayedRows, so a mistake in filtering does not show up a second time as
                // one in sorting.
                EXPECT_EQ(sortedRowIndicesByKeys(*dataset, expected, keys), referenceSort(*dataset, expected, keys))
                    << "query " << q << " keys " << keys.size();
            }
        }
    }
}

TEST(MultiKeySorting, TiesFallToTheNextKeyAndOneKeyIsTheOneKeySort) {
    const DatasetPtr dataset = loadCsv("t,n\nb,2\na,\nb,1\na,x\na,1\nB,1\n", {ColumnType::string, ColumnType::integer});
    const RowIndices all = firstRows(dataset->rowCount());
    const std::vector<SortKey> textThenNumber = {{0, true}, {1, true}};
    // "B" sorts before "a" and "b", so row 5 leads. Among the rows with "a", the number 1 (row 4)
    // precedes the empty cell (row 1) and "x" (row 3). Among those with "b", 1 (row 2) precedes 2
    // (row 0).
    EXPECT_EQ(sortedRowIndicesByKeys(*dataset, all, textThenNumber), (RowIndices{5, 4, 1, 3, 2, 0}));
    const std::vector<SortKey> textThenNumberDown = {{0, true}, {1, false}};
    // Descending numbers still come before the other cells, as in the one-key sort.
    EXPECT_EQ(sortedRowIndicesByKeys(*dataset, all, textThenNumberDown), (RowIndices{5, 4, 3, 1, 0, 2}));
    const std::vector<SortKey> numberThenTextDown = {{1, true}, {0, false}};
    // Rows 2, 4 and 5 tie on the number 1 and are ordered by text downwards: b, a, B. Row 0 with
    // the number 2 follows, then the cells that are no numbers, the empty one before "x".
    EXPECT_EQ(sortedRowIndicesByKeys(*dataset, all, numberThenTextDown), (RowIndices{2, 4, 5, 0, 1, 3}));
    // A list that is not in file order tells the two possible rules for ties apart: rows 5, 4 and
    // 2 all hold the number 1 and must stay in that order, not return to 2, 4, 5.
    const RowIndices reversed = {5, 4, 3, 2, 1, 0};
    for (bool ascending : {true, false}) {
        const std::vector<SortKey> one = {{1, ascending}, {7, true}};  // a key outside the table is ignored
        EXPECT_EQ(sortedRowIndicesByKeys(*dataset, reversed, one), sortedRowIndices(*dataset, reversed, 1, ascending));
    }
    EXPECT_EQ(sortedRowIndicesByKeys(*dataset, reversed, {}), reversed);
}

// Leading text keys with few values sort group by group; with many they go key by key. Both must
// give the reference's order, ties in input order, on a shuffled list and with groups large
// enough to be sorted on every core.
TEST(MultiKeySorting, LeadingTextGroupsAndManyValuedKeysMatchTheReference) {
    // The list holds one word in two spellings, with a composed and a decomposed é, and "FedEx" in
    // two cases, so texts that are close but differ in their bytes meet in the grouping. In
    // kCosts, "1" and "1.0" tie by value and pass the decision on to the next key or to the input
    // order.
    static const char* kCarriers[] = {"FedEx", "fedex", "UPS", "", "\xC3\xA9t\xC3\xA9", "e\xCC\x81t\xC3\xA9", "DHL"};
    static const char* kCosts[] = {"1", "1.0", "-2", "", "nan", "abc", "10", "2.5", "7"};
    TestRandom random{5};
    std::string csv = "carrier,status,cost,code\n";
    // Seven carriers and four statuses make at most 28 combinations, about 107 rows each. The
    // codes are drawn from 2500 values, so a code rarely repeats and grouping by it would gain
    // little.
    for (int row = 0; row < 3000; ++row) {
        csv += std::string(random.pick(kCarriers)) + ",s" + std::to_string(random.next(4)) + "," + random.pick(kCosts) +
               ",c" + std::to_string(random.next(2500)) + "\n";
    }
    const DatasetPtr dataset =
        loadCsv(csv, {ColumnType::string, ColumnType::string, ColumnType::doubleValue, ColumnType::string});
    RowIndices shuffled = firstRows(dataset->rowCount());
    // A Fisher-Yates shuffle from the back: each place i swaps with one drawn from 0 to i, so the
    // list stays a permutation of all rows. The start at size() - 1 needs a list that is not
    // empty.
    for (std::size_t i = shuffled.size() - 1; i > 0; --i)
        std::swap(shuffled[i], shuffled[static_cast<std::size_t>(random.next(static_cast<unsigned>(i) + 1))]);
    const std::vector<std::vector<SortKey>> sorts = {
        {{0, true}, {2, false}},             // groups by carrier
        {{0, false}, {1, true}, {2, true}},  // groups by carrier and status
        {{1, true}, {0, true}, {3, false}},  // the last key a text
        {{3, true}, {0, true}, {2, true}},   // too many combinations: key by key
        {{0, true}, {3, true}, {2, false}},
    };
    for (const std::vector<SortKey>& keys : sorts) {
        for (const RowIndices& rows : {firstRows(dataset->rowCount()), shuffled}) {
            // The reference is computed once for each list and does not depend on the grain, so
            // both grains below are held to the same answer.
            const RowIndices expected = referenceSort(*dataset, rows, keys);
            for (std::size_t grain : {std::size_t{13}, ParallelRanges::kDefaultGrain}) {
                // The setting holds for as long as this object lives, so it needs a name: an
                // unnamed temporary would be gone before the sort runs.
                const ParallelRanges::ScopedGrain ranges(grain);
                EXPECT_EQ(sortedRowIndicesByKeys(*dataset, rows, keys), expected)
                    << "first key " << keys.front().column << " grain " << grain;
            }
        }
    }
}
