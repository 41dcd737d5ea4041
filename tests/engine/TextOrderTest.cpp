// The text order: canonical equivalence, NFC code-point order, and the ASCII fast path agreeing
// with the full normalisation path.
#include <gtest/gtest.h>

#include <random>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "engine/core/TextOrder.h"

namespace {
int sign(int value) { return (value > 0) - (value < 0); }

// The order computed the slow way: both texts fully normalised by ICU, then compared by bytes.
int referenceCompare(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    std::string left, right;
    nfc->normalize(icu::UnicodeString::fromUTF8(a), status).toUTF8String(left);
    nfc->normalize(icu::UnicodeString::fromUTF8(b), status).toUTF8String(right);
    return sign(left.compare(right));
}
}  // namespace

TEST(TextOrder, ComparesByCodePointsOfTheCanonicalComposition) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"abc", "abd", -1},
        {"ab", "abc", -1},                              // a prefix comes first
        {"B", "a", -1},                                 // upper case before lower case, no folding
        {"10", "9", -1},                                // no numeric awareness
        {"Z", "\xC3\xA9", -1},                          // ASCII before é (U+00E9)
        {"caf\xC3\xA9", "cafe\xCC\x81", 0},             // composed and decomposed é are equal
        {"cafe\xCC\x81s", "caf\xC3\xA9t", -1},          // … and order as the composed form
        {"e\xCC\x81", "f", 1},                          // é (U+00E9) after f
        {"e\xCC\x81", "e", 1},                          // a combining mark makes a different, larger letter
        {"\xE2\x84\xAB", "\xC3\x85", 0},                // ANGSTROM SIGN is canonically Å
        {"a\xCC\xA3\xCC\x87", "a\xCC\x87\xCC\xA3", 0},  // combining marks in either canonical order
        {"a\xCC\x81x", "a\xCC\x81y", -1},               // equal non-ASCII prefix, ASCII difference after it
        {"\xC3\xA9", "\xF0\x9F\x98\x80", -1},           // U+00E9 before U+1F600
        {"\xEF\xBD\x81", "\xF0\x9F\x98\x80", -1},       // U+FF41 before U+1F600 (code points, not UTF-16)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(TextOrder::compare(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(TextOrder::compare(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
        EXPECT_EQ(TextOrder::equal(c.a, c.b), c.expected == 0) << c.a << " vs " << c.b;
    }
}

TEST(TextOrder, FastPathsAgreeWithFullNormalisation) {
    // Random texts over ASCII letters, a precomposed letter, combining marks and a Hangul
    // syllable with its jamo, so differences fall on and next to every kind of character.
    const char* pieces[] = {"a",
                            "b",
                            "e",
                            "B",
                            "\xCC\x81",
                            "\xCC\xA3",
                            "\xCC\x87",
                            "\xC3\xA9",
                            "\xE1\x84\x80",
                            "\xE1\x85\xA1",
                            "\xEA\xB0\x80",
                            "z",
                            "\xE2\x84\xAB",
                            "A\xCC\x8A"};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> length(0, 5);
    auto randomText = [&] {
        std::string text;
        for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string prefix = randomText();
        const std::string a = prefix + randomText();
        const std::string b = prefix + randomText();
        ASSERT_EQ(sign(TextOrder::compare(a, b)), referenceCompare(a, b)) << a << " vs " << b;
    }
}

TEST(TextOrder, NfcFormCopiesOnlyWhenNeeded) {
    std::string buffer;
    const std::string composed = "caf\xC3\xA9";
    EXPECT_EQ(TextOrder::nfcForm(composed, buffer).data(), composed.data());
    EXPECT_EQ(TextOrder::nfcForm("cafe\xCC\x81", buffer), composed);
    EXPECT_TRUE(TextOrder::isAscii("plain, text"));
    EXPECT_FALSE(TextOrder::isAscii("caf\xC3\xA9"));
    EXPECT_FALSE(TextOrder::isNFC("cafe\xCC\x81"));
}
