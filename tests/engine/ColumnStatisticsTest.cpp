// Column statistics: counts, grouping by text-order equality, text and numeric ranges, the
// histogram's bin rule, top values with their tie order, and the leading-zero flag; and the whole
// record against a plain reference computation on large random columns, mostly distinct values
// mixed with repeated, differently spelled, quoted and numeric ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "OperationsFixtures.h"
#include "engine/core/NumberRule.h"
#include "engine/core/TextOrder.h"
#include "engine/operations/ColumnExtraction.h"
#include "engine/operations/ColumnStatistics.h"
#include "engine/operations/ColumnTallyMerge.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/formats/ColumnTypeInference.h"

// Of four cells, the quoted empty one is the null and x is a value but not a number. So
// nonNullCount is 3, while minNumeric, mean and median rest on the two 5s alone.
TEST(ColumnStatistics, CountsNullsValuesAndNumbers) {
    DatasetPtr dataset = loadCsv("n\n5\n\"\"\n5\nx\n", {ColumnType::integer});
    const ColumnStats stats = computeColumnStats(*dataset, 0);
    EXPECT_EQ(stats.columnName, "n");
    EXPECT_EQ(stats.detectedType, ColumnType::integer);
    EXPECT_EQ(stats.totalRows, 4);
    EXPECT_EQ(stats.nonNullCount, 3);
    EXPECT_EQ(stats.nullCount, 1);
    EXPECT_EQ(stats.nullPercentage, 25);
    EXPECT_EQ(stats.uniqueCount, 2);
    EXPECT_EQ(stats.minString, "5");
    EXPECT_EQ(stats.maxString, "x");
    EXPECT_EQ(stats.minNumeric, 5);
    EXPECT_EQ(stats.maxNumeric, 5);
    EXPECT_EQ(stats.mean, 5);
    EXPECT_EQ(stats.median, 5);
    // Written as a division followed by a multiplication because EXPECT_EQ compares doubles
    // exactly; 200.0 / 3.0 may round differently. The same order is used for x below and in the
    // percentage helper of referenceStats.
    const double twoThirds = 2.0 / 3.0 * 100.0;
    // The two shares have different bases: 5 fills 2 of 3 non-null cells (66.7 percent) and 2 of 4
    // rows (50 percent).
    EXPECT_EQ(stats.topValues,
              (std::vector<ValueFrequency>{{"5", "5", 2, twoThirds, 50}, {"x", "x", 1, 1.0 / 3.0 * 100.0, 25}}));
    // When all the numbers are equal there is no span to divide, so a single bin runs from 5 to 5,
    // holds both numbers and is marked as the last one.
    EXPECT_EQ(stats.histogramBins, (std::vector<HistogramBin>{{0, 5, 5, 2, twoThirds, 50, true}}));
    EXPECT_FALSE(stats.hasLeadingZeros);
}

TEST(ColumnStatistics, HistogramBinsFollowTheBinCountRule) {
    // The cells are out of order on purpose: the median must come from the sorted middle pair, (2
    // + 3) / 2 = 2.5. The bin width is (4 - 1) / 4 = 0.75, and 4 itself belongs to the last bin,
    // whose upper bound is inclusive.
    DatasetPtr dataset = loadCsv("n\n4\n2\n1\n3\n", {ColumnType::doubleValue});
    const ColumnStats stats = computeColumnStats(*dataset, 0);
    EXPECT_EQ(stats.median, 2.5);
    EXPECT_EQ(stats.mean, 2.5);
    EXPECT_EQ(stats.histogramBins, (std::vector<HistogramBin>{{0, 1, 1.75, 1, 25, 25, false},
                                                              {1, 1.75, 2.5, 1, 25, 25, false},
                                                              {2, 2.5, 3.25, 1, 25, 25, false},
                                                              {3, 3.25, 4, 1, 25, 25, true}}));
    // n numbers → bins: 2…8 → 4, 9…16 → 5, 17…32 → 6, 513…1024 → 11, more → 12.
    const std::pair<int, std::size_t> sizes[] = {{2, 4},  {8, 4},     {9, 5},     {16, 5},
                                                 {17, 6}, {1024, 11}, {1025, 12}, {5000, 12}};
    // The rule is ceil(log2(n) + 1) held between 4 and 12. For n = 9 that is ceil(4.17) = 5; for n
    // = 2 it gives 2, raised to 4; for n = 5000 it gives 14, lowered to 12. The sizes sit on both
    // sides of the steps.
    for (const auto& [n, bins] : sizes) {
        std::string text = "n\n";
        for (int i = 0; i < n; ++i) text += std::to_string(i) + "\n";
        const ColumnStats many = computeColumnStats(*loadCsv(text, {ColumnType::integer}), 0);
        ASSERT_EQ(many.histogramBins.size(), bins) << n << " numbers";
        std::int64_t total = 0;
        // The sum shows that no number is lost or counted twice at a bin boundary, including the
        // maximum, which would otherwise fall just past the last bin.
        for (const HistogramBin& bin : many.histogramBins) total += bin.count;
        EXPECT_EQ(total, n);
        EXPECT_EQ(many.histogramBins.back().upperBound, n - 1) << "the last bin ends exactly at the maximum";
    }
}

TEST(ColumnStatistics, NumbersNearTheLargestDoubleKeepAFiniteMeanAndBounds) {
    // Their sum overflows, their mean and the bins' span must not.
    const ColumnStats big = computeColumnStats(*loadCsv("n\n1.7e308\n1.7e308\n", {ColumnType::doubleValue}), 0);
    EXPECT_EQ(big.mean, 1.7e308);

    // The span here is 3.4e308, beyond the largest double (about 1.8e308), so subtracting low from
    // high directly would give infinity. A quarter of it, 0.85e308, is representable, and each of
    // the four values lands in a bin of its own.
    const ColumnStats wide =
        computeColumnStats(*loadCsv("n\n-1.7e308\n-4e307\n4e307\n1.7e308\n", {ColumnType::doubleValue}), 0);
    // The tolerance is tiny beside the operands: neighbouring doubles near 1.7e308 are already
    // about 2e292 apart, so exact zero can't be demanded once the values have been scaled or added
    // in some order.
    EXPECT_NEAR(*wide.mean, 0, 1e293);
    ASSERT_EQ(wide.histogramBins.size(), 4u);
    const double bounds[] = {-1.7e308, -0.85e308, 0, 0.85e308, 1.7e308};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(wide.histogramBins[i].lowerBound, bounds[i], 1e294) << i;
        EXPECT_NEAR(wide.histogramBins[i].upperBound, bounds[i + 1], 1e294) << i;
        EXPECT_EQ(wide.histogramBins[i].count, 1) << i;
    }
}

TEST(ColumnStatistics, OnlyNumericColumnsCollectFiniteNumbers) {
    // The cells are valid numbers, so only the column's type keeps them out of the numeric
    // figures. The optionals are tested for presence, which means that even a stored 0 would fail
    // the check.
    const ColumnStats text = computeColumnStats(*loadCsv("n\n1\n2\n", {ColumnType::string}), 0);
    EXPECT_FALSE(text.minNumeric || text.maxNumeric || text.mean || text.median);
    EXPECT_TRUE(text.histogramBins.empty());

    // inf, nan and -1e400, which is outside a double's range, still count as non-null values but
    // must not reach the range, mean or bins. Only 2 and 6 remain, hence a mean and median of 4.
    const ColumnStats numeric =
        computeColumnStats(*loadCsv("n\ninf\nnan\n2\n-1e400\n6\n", {ColumnType::doubleValue}), 0);
    EXPECT_EQ(numeric.minNumeric, 2);
    EXPECT_EQ(numeric.maxNumeric, 6);
    EXPECT_EQ(numeric.mean, 4);
    EXPECT_EQ(numeric.median, 4);
    EXPECT_EQ(numeric.nonNullCount, 5);
    // The first bin holds just the 2, which is 1 of 5 non-empty cells, or 20 percent. Taking the
    // two finite numbers as the base would give 50.
    EXPECT_EQ(numeric.histogramBins.front().percentageOfNonNull, 20) << "percentages are of non-empty cells";
}

TEST(ColumnStatistics, TopValuesBreakTiesByTextOrder) {
    // Each text occurs twice and b is seen first, so an order by first appearance would put b at
    // the front. Text order must decide instead.
    const ColumnStats three = computeColumnStats(*loadCsv("s\nb\na\nc\nc\na\nb\n"), 0);
    ASSERT_EQ(three.topValues.size(), 3u);
    EXPECT_EQ(three.topValues[0].value, "a");
    EXPECT_EQ(three.topValues[1].value, "b");
    EXPECT_EQ(three.topValues[2].value, "c");

    // Six values with one occurrence each show the limit of five as well as the tie rule: f comes
    // first in the data but last in text order, so it is the one dropped. B precedes a because
    // capitals sort before small letters.
    const ColumnStats six = computeColumnStats(*loadCsv("s\nf\ne\nd\nc\nB\na\n"), 0);
    std::vector<std::string> values;
    for (const ValueFrequency& value : six.topValues) values.push_back(value.id);
    EXPECT_EQ(values, (std::vector<std::string>{"B", "a", "c", "d", "e"}));
}

TEST(ColumnStatistics, CanonicallyEqualTextsAreOneValue) {
    // The first two cells are the same word, once with e plus a combining accent and once with the
    // single accented character. With NULL and the lone space that makes three groups from four
    // cells.
    DatasetPtr dataset = loadCsv("s\ncafe\xCC\x81\ncaf\xC3\xA9\nNULL\n \n");
    const ColumnStats stats = computeColumnStats(*dataset, 0);
    EXPECT_EQ(stats.nonNullCount, 4) << "white space and NULL are values";
    EXPECT_EQ(stats.uniqueCount, 3);
    ASSERT_FALSE(stats.topValues.empty());
    EXPECT_EQ(stats.topValues[0].value, "cafe\xCC\x81") << "the first spelling represents the group";
    EXPECT_EQ(stats.topValues[0].count, 2);
    EXPECT_EQ(stats.minString, " ");
    // The largest text is reported in the group's first spelling too, not in its composed form. It
    // follows NULL because c sorts after N.
    EXPECT_EQ(stats.maxString, "cafe\xCC\x81");
}

TEST(ColumnStatistics, LeadingZerosFlag) {
    // The flag needs a cell made wholly of digits with a zero in front of another digit. A lone 0,
    // a decimal such as 0.5, and 0x1 or 00a with a letter in them don't set it.
    const std::pair<const char*, bool> cases[] = {
        {"s\n1\n007\n", true}, {"s\n0\n0.5\n0x1\n", false}, {"s\n00a\n", false}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(computeColumnStats(*loadCsv(text, {ColumnType::string}), 0).hasLeadingZeros, expected) << text;
    }
    // The empty row list means that no cell is read, so nothing but the column type can have set
    // the flag.
    const ColumnStats idColumn = computeColumnStats(*loadCsv("s\n1\n", {ColumnType::idLeadingZero}), 0, RowIndices{});
    EXPECT_TRUE(idColumn.hasLeadingZeros) << "the type alone sets the flag";
}

TEST(ColumnStatistics, EmptyListsAndColumnsOutsideTheHeaders) {
    DatasetPtr dataset = loadCsv("a,b,c\n1,2,3\n", {ColumnType::integer, ColumnType::integer, ColumnType::integer});
    // With zero rows the percentage is defined as 0 rather than the NaN of 0 / 0, and the optional
    // figures stay unset.
    const ColumnStats none = computeColumnStats(*dataset, 0, RowIndices{});
    EXPECT_EQ(none.totalRows, 0);
    EXPECT_EQ(none.nullPercentage, 0);
    EXPECT_FALSE(none.minString || none.minNumeric);
    EXPECT_TRUE(none.topValues.empty() && none.histogramBins.empty());

    // An index outside the headers is accepted on either side. The name is made from index + 1, so
    // -1 gives Column 0 and 7 gives Column 8, and each listed row counts as null.
    for (const auto& [column, name] : {std::pair<std::int64_t, const char*>{-1, "Column 0"}, {7, "Column 8"}}) {
        const ColumnStats outside = computeColumnStats(*dataset, column);
        EXPECT_EQ(outside.columnName, name);
        EXPECT_EQ(outside.detectedType, ColumnType::string);
        EXPECT_EQ(outside.totalRows, 1);
        EXPECT_EQ(outside.nullCount, 1);
        EXPECT_EQ(outside.nullPercentage, 100);
    }
}

TEST(ColumnStatistics, UsesOnlyTheListedRows) {
    DatasetPtr dataset = loadCsv("n\n1\n100\n3\n", {ColumnType::integer});
    // The list selects rows by index and may repeat them: 2, 0, 0 reads 3, 1, 1. Repeats count in
    // totalRows and in the frequencies, and the 100 in row 1 must not appear in the maximum.
    const ColumnStats stats = computeColumnStats(*dataset, 0, RowIndices{2, 0, 0});
    EXPECT_EQ(stats.totalRows, 3);
    EXPECT_EQ(stats.maxNumeric, 3);
    EXPECT_EQ(stats.topValues.front().value, "1");
    EXPECT_EQ(stats.topValues.front().count, 2);
}

// Long values are grouped and ordered by their whole text, referred to in the data rather than
// copied; the figures keep at most kLongestKeptText bytes of one, cut at a character and ending
// in "…". Both the range tallies and the value partitions (mostly distinct values) are used.
TEST(ColumnStatistics, LongValuesAreCountedWholeAndKeptShortened) {
    const std::string huge = std::string(kLongestKeptText - 1, 'h') + "\xC3\xA9" + "end";  // cut inside the "é"
    // The third text differs from the first two only after the kept part, so all three look alike
    // once shortened. Grouping by the shortened text would report a count of 3 instead of 2, and
    // 301 unique values instead of 302.
    std::string csv = "v\n" + huge + "\n" + huge + "\n" + huge + "x\n";
    for (int row = 0; row < 300; ++row) csv += std::string(5000, 'a') + std::to_string(row) + "\n";
    for (const std::size_t grain : {std::size_t{1} << 15, std::size_t{7}}) {
        // The grain has to be set before the load and the computation and stay alive through both,
        // so the guard is a named variable and not a temporary.
        const ParallelRanges::ScopedGrain ranges(grain);
        const ColumnStats stats = computeColumnStats(*loadCsv(csv), 0);
        EXPECT_EQ(stats.uniqueCount, 302) << grain;
        ASSERT_FALSE(stats.topValues.empty());
        // The limit falls between the two bytes of the accented letter, so the cut moves back one
        // byte and leaves kLongestKeptText - 1 letters. The ellipsis is added after the cut and
        // isn't counted in the limit.
        const std::string kept = std::string(kLongestKeptText - 1, 'h') + "\u2026";
        EXPECT_EQ(stats.topValues.front().value, kept) << grain;
        EXPECT_EQ(stats.topValues.front().count, 2) << grain;
        EXPECT_EQ(stats.maxString, kept) << grain;
        EXPECT_EQ(stats.minString, std::string(5000, 'a') + "0") << grain;
    }
}

// Values longer than a dealt text's reference can hold (16 MiB) are kept apart and still grouped
// by their whole text: in the data for CSV, copied for JSON Lines, whose cells are decoded.
TEST(ColumnStatistics, ValuesBeyondAReferencesLengthAreGroupedWhole) {
    // 2^24 bytes is exactly 16 MiB, so the one letter appended below takes each text past it. Both
    // texts share everything but that last byte, which makes any comparison of a prefix merge
    // them.
    const std::string common(std::size_t{1} << 24, 'z');
    const std::string twice = common + "a";
    const std::string once = common + "b";
    // The equal texts are kept apart by a different one, so they can't be matched merely by being
    // neighbours. The 40 short values bring the unique count to 42.
    std::vector<std::string> cells = {twice, once, twice};
    for (int i = 0; i < 40; ++i) cells.push_back("v" + std::to_string(i));
    for (TabularFormat format : {TabularFormat::csv, TabularFormat::jsonl}) {
        std::string text = format == TabularFormat::csv ? "v\n" : "";
        for (const std::string& cell : cells)
            text += format == TabularFormat::csv ? cell + "\n" : "{\"v\":\"" + cell + "\"}\n";
        const ParallelRanges::ScopedGrain ranges(3);  // ranges dealt into value partitions
        const ColumnStats stats = computeColumnStats(*loadCsv(text, {}, format), 0);
        SCOPED_TRACE(static_cast<int>(format));
        EXPECT_EQ(stats.uniqueCount, 42);
        ASSERT_FALSE(stats.topValues.empty());
        const std::string kept = std::string(kLongestKeptText, 'z') + "\u2026";
        EXPECT_EQ(stats.topValues.front().value, kept);
        EXPECT_EQ(stats.topValues.front().count, 2);
        EXPECT_EQ(stats.topValues[1].count, 1);
        // The largest value is the one ending in b, which occurs once, yet it shortens to the same
        // text as the top value. The count of 1 checked above is what shows that the two stayed
        // separate.
        EXPECT_EQ(stats.maxString, kept);
        EXPECT_EQ(stats.minString, "v0");
    }
}

namespace {
// The statistics computed the plain way: a std::map keyed by NFC form over the extracted texts,
// every number sorted, every group sorted for the top values.
ColumnStats referenceStats(const TabularDataset& dataset, std::int64_t column, const RowIndices& rows) {
    // first keeps the spelling met first in row order, while the map key holds the canonical form.
    // Output comes from first, so a group is shown as it was written in the data.
    struct Group {
        std::int64_t count = 0;
        std::string first;
    };
    ColumnStats stats;
    stats.columnIndex = column;
    // Unlike computeColumnStats, this needs a column inside the headers; the name and type are
    // indexed without a range check.
    stats.columnName = dataset.headers[static_cast<std::size_t>(column)];
    stats.detectedType = dataset.columnTypes[static_cast<std::size_t>(column)];
    stats.totalRows = static_cast<std::int64_t>(rows.size());
    stats.hasLeadingZeros = stats.detectedType == ColumnType::idLeadingZero;
    const bool numeric = stats.detectedType == ColumnType::integer || stats.detectedType == ColumnType::doubleValue;
    std::map<std::string, Group> groups;
    std::vector<double> numbers;
    double sum = 0;
    for (const std::string& text : extractColumnValues(dataset, column, rows)) {
        if (text.empty()) continue;
        ++stats.nonNullCount;
        Group& group = groups[TextOrder::canonicalForm(text)];
        // operator[] creates a group with count 0 on first sight, so the test before the increment
        // is true exactly once per group and later spellings don't replace the first.
        if (group.count++ == 0) group.first = text;
        stats.hasLeadingZeros = stats.hasLeadingZeros || TabularEngine::isLeadingZeroNumeric(text);
        const std::optional<double> number = numeric ? NumberRule::parse(text) : std::nullopt;
        // Infinities and NaN are dropped here because NaN has no place in an ordering, which would
        // break the sort below, and either would spoil the sum.
        if (number && std::isfinite(*number)) {
            numbers.push_back(*number);
            sum += *number;
        }
    }
    const auto percentage = [](std::int64_t part, std::int64_t whole) {
        return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole) * 100.0;
    };
    stats.nullCount = stats.totalRows - stats.nonNullCount;
    stats.nullPercentage = percentage(stats.nullCount, stats.totalRows);
    stats.uniqueCount = static_cast<std::int64_t>(groups.size());
    if (!groups.empty()) {
        // The map is ordered by canonical form, so its two ends are the smallest and largest texts
        // without another comparison.
        stats.minString = groups.begin()->second.first;
        stats.maxString = groups.rbegin()->second.first;
    }
    if (!numbers.empty()) {
        std::sort(numbers.begin(), numbers.end());
        const std::size_t n = numbers.size();
        stats.minNumeric = numbers.front();
        stats.maxNumeric = numbers.back();
        stats.mean = sum / static_cast<double>(n);
        // For an odd count this is the middle element; for four numbers it is the mean of elements
        // 1 and 2.
        stats.median = n % 2 == 1 ? numbers[n / 2] : (numbers[n / 2 - 1] + numbers[n / 2]) * 0.5;
        const double low = numbers.front(), high = numbers.back();
        const auto k = std::clamp<std::int64_t>(
            static_cast<std::int64_t>(std::ceil(std::log2(static_cast<double>(n)) + 1)), 4, 12);
        // The width is taken as nonzero, so this reference needs a column with at least two
        // different numbers.
        const double width = (high - low) / static_cast<double>(k);
        for (std::int64_t i = 0; i < k; ++i) {
            const bool last = i == k - 1;
            // The last upper bound is copied from the maximum, since low + k * width can miss it
            // by a rounding step.
            stats.histogramBins.push_back({i, low + static_cast<double>(i) * width,
                                           last ? high : low + static_cast<double>(i + 1) * width, 0, 0, 0, last});
        }
        const double lastBin = static_cast<double>(k - 1);
        for (double v : numbers) {
            // A number on an inner boundary goes to the upper bin: with low 1 and width 0.75, 2.5
            // gives 2. The maximum 4 gives 4, one past the end for four bins, and is held at 3.
            const double q = std::trunc((v - low) / width);
            ++stats.histogramBins[static_cast<std::size_t>(q >= lastBin ? lastBin : std::max(q, 0.0))].count;
        }
        for (HistogramBin& bin : stats.histogramBins) {
            bin.percentageOfNonNull = percentage(bin.count, stats.nonNullCount);
            bin.percentageOfTotal = percentage(bin.count, stats.totalRows);
        }
    }
    std::vector<std::pair<std::string, Group>> order(groups.begin(), groups.end());
    // The groups arrive in text order and the comparison looks at counts alone, so the sort must
    // be stable: that is what leaves ties in text order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
    for (std::size_t i = 0; i < std::min<std::size_t>(5, order.size()); ++i) {
        const Group& group = order[i].second;
        stats.topValues.push_back({group.first, group.first, group.count, percentage(group.count, stats.nonNullCount),
                                   percentage(group.count, stats.totalRows)});
    }
    return stats;
}

// A random cell: mostly a new id or number, sometimes one of a few repeated texts that are
// empty, spelled in two canonically equal forms, quoted with doubled quotes, or numeric.
std::string randomCell(std::mt19937_64& random, bool json) {
    static const char* const repeated[] = {
        "",  "caf\xC3\xA9", "cafe\xCC\x81", "\"x\"\"y\"", "\"cafe\xCC\x81 \"\"q\"\"\"", "007", "5", "-1.5", "inf",
        " ", "\xC3\x85",    "A\xCC\x8A",    "1e3"};
    std::uniform_int_distribution<int> pick(0, 99);
    // About 5 cells in 100 come from the list. The random numbers drawn don't depend on json, so
    // two generators with the same seed yield the same sequence of cells in both formats.
    if (pick(random) < 5) {
        std::string cell = repeated[random() % std::size(repeated)];
        if (json && !cell.empty() && cell.front() == '"') {  // the same text as a JSON string
            // The list holds quoted texts in their CSV spelling. The outer quotes are removed,
            // then the second of each doubled pair is skipped, so \"x\"\"y\" becomes x\"y.
            cell = cell.substr(1, cell.size() - 2);
            std::string unescaped;
            for (std::size_t i = 0; i < cell.size(); ++i) {
                unescaped += cell[i];
                if (cell[i] == '"') ++i;
            }
            cell = unescaped;
        }
        return cell;
    }
    const std::uint64_t value = random() % 100000000;
    // The fraction isn't padded: 1207 becomes 12.7, not 12.07. That is harmless, as the text
    // merely has to be a varied decimal and both computations read the same one.
    if (pick(random) < 50) return std::to_string(value / 100) + "." + std::to_string(value % 100);
    std::string id = std::to_string(value);
    // Ids are padded to eight digits, so 42 becomes 00000042 and the leading-zero flag has cells
    // to find. The min keeps the unsigned subtraction from wrapping.
    return std::string(8 - std::min<std::size_t>(8, id.size()), '0') + id;
}

// Escaping the quote and the backslash is enough for these cells, which contain no control
// characters; UTF-8 bytes pass through unchanged.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}
}  // namespace

TEST(ColumnStatistics, LargeMostlyDistinctColumnsMatchThePlainComputation) {
    std::mt19937_64 random(20240611);
    constexpr int kRows = 90000;  // past the point where mostly distinct columns are sized for all rows
    std::string csv = "key,value\n", jsonLines;
    for (int i = 0; i < kRows; ++i) {
        const std::string cell = randomCell(random, false);
        csv += std::to_string(i) + "," + cell + "\n";
    }
    // A second generator with the same seed replays the cells of the CSV loop, so both inputs hold
    // the same values row by row.
    std::mt19937_64 sameRandom(20240611);
    for (int i = 0; i < kRows; ++i)
        jsonLines += "{\"key\":" + std::to_string(i) + ",\"value\":" + jsonString(randomCell(sameRandom, true)) + "}\n";

    RowIndices someRows;  // a displayed-rows list: out of order, with repeats
    // Draws run from 0 to 98999 and are reduced modulo 90000, so rows 0 to 8999 are twice as
    // likely as the others. The values stay valid row indices.
    for (int i = 0; i < kRows; ++i)
        someRows.push_back(static_cast<std::int64_t>(random() % (kRows + kRows / 10)) % kRows);

    for (TabularFormat format : {TabularFormat::csv, TabularFormat::jsonl}) {
        for (ColumnType type : {ColumnType::string, ColumnType::doubleValue}) {
            DatasetPtr dataset =
                loadCsv(format == TabularFormat::csv ? csv : jsonLines, {ColumnType::integer, type}, format);
            ASSERT_EQ(dataset->rowCount(), kRows);
            for (const RowIndices& rows : {firstRows(kRows), someRows}) {
                const ColumnStats expected = referenceStats(*dataset, 1, rows);
                const ColumnStats actual = computeColumnStats(*dataset, 1, rows);
                SCOPED_TRACE(testing::Message()
                             << "format " << static_cast<int>(format) << ", type " << static_cast<int>(type));
                // Guards the premise: with few distinct values the comparison would still pass,
                // but it would no longer exercise a mostly distinct column.
                EXPECT_GT(expected.uniqueCount, kRows / 2);
                // These figures are compared one by one before the whole record, so that a
                // mismatch names the figure and shows its values.
                EXPECT_EQ(actual.uniqueCount, expected.uniqueCount);
                EXPECT_EQ(actual.minString, expected.minString);
                EXPECT_EQ(actual.maxString, expected.maxString);
                EXPECT_EQ(actual.median, expected.median);
                EXPECT_TRUE(actual == expected);
            }
            // Leaving out the row list must mean the same as listing all the rows in order.
            EXPECT_TRUE(computeColumnStats(*dataset, 1) == computeColumnStats(*dataset, 1, firstRows(kRows)));
        }
    }
}
