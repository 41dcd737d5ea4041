// The number rule: whole-text C-locale literals, exact values, independent of the locale.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <random>

#include "engine/core/NumberRule.h"
#include "support/TempDir.h"

// The whole text must be a literal: no white space on either side and no rest, as in `12abc` or
// `1e+`. Out-of-range values differ by direction: 1e-400 is accepted as 0, while 1e400 is
// rejected, although a spelled-out `inf` is accepted as infinity.
TEST(NumberRule, AcceptsExactlyTheCLiterals) {
    struct Case {
        const char* text;
        // No value means that the text must be rejected.
        std::optional<double> value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"0", 0.0},
        {"42", 42.0},
        {"-7", -7.0},
        {"+7", 7.0},
        {"9.5", 9.5},
        {"1.", 1.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"1e3", 1000.0},
        {"1.5E-3", 0.0015},
        {"2e+2", 200.0},
        {"0.1", 0.1},
        {"007", 7.0},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"0.30000000000000004", 0.30000000000000004},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},  // hard rounding case near the subnormals
        {"0x10", 16.0},
        {"0x1.8p1", 3.0},
        {"-0X.8P0", -0.5},
        {"0x1p-1074", 4.9406564584124654e-324},
        {"inf", inf},
        {"-Infinity", -inf},
        {"INF", inf},
        {"1e-400", 0.0},  // underflow is still a number
        {"", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"\t5", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"0x", std::nullopt},
        {"0xg", std::nullopt},
        {"infinit", std::nullopt},
        {"1e400", std::nullopt},  // overflow is not a number
        {"-1e400", std::nullopt},
        {"0x1p99999", std::nullopt},
        {"12abc", std::nullopt},
        {"NULL", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> parsed = NumberRule::parse(c.text);
        // Stops at the first disagreement, so that below a parsed value always has an expected one
        // to be compared with.
        ASSERT_EQ(parsed.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (parsed) {
            EXPECT_EQ(*parsed, *c.value) << c.text;
            // Zero and negative zero compare equal, so the sign is checked separately.
            EXPECT_EQ(std::signbit(*parsed), std::signbit(*c.value)) << c.text;
        }
    }
}

TEST(NumberRule, AgreesWithStrtodOnRandomLiterals) {
    // Random texts over the literal alphabet hit the inline, fast_float and strtod paths; each
    // must give exactly what a whole-text strtod_l in the C locale gives.
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // The digits are listed four times so that 40 of the 59 characters are digits; otherwise
    // hardly any of the random texts would be a number.
    const std::string alphabet = "0123456789012345678901234567890123456789..eE+-xXpPinfaINFA ";
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 random(3);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(1, 26);
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
        char* end = nullptr;
        // `strtod_l` sets `errno` on a range error but does not clear it on success, so an old
        // ERANGE would look like an overflow.
        errno = 0;
        const double expected = strtod_l(text.c_str(), &end, cLocale);
        // `strtod_l` skips leading white space, which the rule rejects, so such texts are ruled
        // out by hand. When nothing is converted, `end` stays at the start, and as the text has at
        // least one character it does not count as whole.
        const bool whole = end == text.c_str() + text.size() && !std::isspace(static_cast<unsigned char>(text[0]));
        // ERANGE may also report underflow, which is still a number; only together with an
        // infinite result is it overflow. A literal `inf` is infinite without ERANGE.
        const bool overflow = errno == ERANGE && std::isinf(expected);
        const std::optional<double> parsed = NumberRule::parse(text);
        ASSERT_EQ(parsed.has_value(), whole && !overflow) << '"' << text << '"';
        // NaN is left out because its sign and payload bits are not part of the rule.
        if (parsed && !std::isnan(expected)) {
            // Comparing bits catches an error in the last place and tells -0 from 0.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*parsed), std::bit_cast<std::uint64_t>(expected)) << text;
        }
    }
    freelocale(cLocale);
}

TEST(NumberRule, NanInAnyCaseIsANumberWithoutValue) {
    for (const char* text : {"nan", "NaN", "-NAN"}) {
        const std::optional<double> parsed = NumberRule::parse(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        // NaN is unequal even to itself, so it cannot be checked with `EXPECT_EQ`.
        EXPECT_TRUE(std::isnan(*parsed)) << text;
    }
}

TEST(NumberRule, EmbeddedNulIsNotPartOfANumber) {
    // The explicit length keeps the NUL in the view; built from the bare literal, the view would
    // end before it and hold just `1`. A parser working on C strings would stop there as well and
    // wrongly accept the text.
    EXPECT_FALSE(NumberRule::parse(std::string_view("1\0", 2)).has_value());
    EXPECT_FALSE(NumberRule::parse(std::string_view("0x1\0", 4)).has_value());
}

TEST(NumberRule, IgnoresTheProcessLocale) {
    // Builds a German locale (decimal comma) in a temporary folder, makes it the process's
    // numeric locale as the window does with setlocale, and checks that nothing changes.
    TempDir dir;
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (dir.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef or the de_DE locale source is not installed";
    // Copied into a string because the pointer from `getenv` may not stay valid once `setenv`
    // changes the variable.
    const std::string previousPath = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
    // Copied for the same reason: a later `setlocale` may overwrite the string it returned.
    const std::string previousLocale = std::setlocale(LC_NUMERIC, nullptr);
    // Must come before `setlocale`, which looks for the new locale in this folder.
    setenv("LOCPATH", dir.path().c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // Proves that the comma locale is really in force; without it the checks below would pass even
    // if the locale had never changed.
    ASSERT_EQ(std::strtod("2,5", nullptr), 2.5) << "the locale should use a decimal comma";

    EXPECT_EQ(NumberRule::parse("2.5"), 2.5);
    EXPECT_EQ(NumberRule::parse("0x1.8p0"), 1.5);
    EXPECT_EQ(NumberRule::parse("-1.25e2"), -125.0);
    // The very text that `strtod` has just accepted under this locale is still no number.
    EXPECT_FALSE(NumberRule::parse("2,5").has_value());

    // Locale and environment belong to the whole process, so both are put back for the tests that
    // run after this one.
    std::setlocale(LC_NUMERIC, previousLocale.c_str());
    if (previousPath.empty())
        unsetenv("LOCPATH");
    else
        setenv("LOCPATH", previousPath.c_str(), 1);
}
