// Transcoding to UTF-8 against ICU's own converter: the single-byte table on every byte value and
// on random text, and the UTF-16 decoder on surrogate pairs, lone surrogates and odd lengths,
// with the text cut into many small pieces so that cuts fall everywhere.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/formats/encoding/Transcoding.h"
#include "support/IcuConversion.h"

namespace {

std::string transcoded(const std::string& bytes, const std::string& encoding, std::size_t minPiece) {
    return std::string(Transcoding::toUtf8(bytes, encoding, minPiece).view());
}

// Mostly ASCII runs with non-ASCII bytes scattered in them, the way a table's text is.
std::string randomSingleByteText(std::mt19937& random, std::size_t size) {
    std::string text;
    std::uniform_int_distribution<int> runLength(0, 40), ascii(0x20, 0x7E), any(0, 255);
    while (text.size() < size) {
        for (int run = runLength(random); run > 0; --run) text.push_back(static_cast<char>(ascii(random)));
        text.push_back(static_cast<char>(any(random)));
        text.push_back('\n');
    }
    return text;
}

void appendUnit(std::string& bytes, std::uint16_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
}

}  // namespace

TEST(Transcoding, SingleByteEncodingsGiveWhatIcuGivesForEveryByte) {
    // Every single-byte encoding the window offers, and one whose ASCII letters are other bytes.
    const char* const encodings[] = {"windows-1252", "ISO-8859-1", "ISO-8859-15", "windows-1250",
                                     "windows-1251", "KOI8-R",     "IBM037"};
    std::string everyByte;
    for (int round = 0; round < 3; ++round) {
        for (int byte = 0; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
        everyByte += "a run of plain ASCII text long enough for the fast path\n";
    }
    std::mt19937 random(1252);
    const std::string text = randomSingleByteText(random, 200000);
    for (const char* encoding : encodings) {
        for (const std::size_t minPiece : {std::size_t{1} << 30, std::size_t{4096}, std::size_t{37}}) {
            EXPECT_EQ(transcoded(everyByte, encoding, minPiece), icuConverted(everyByte, encoding, "UTF-8"))
                << encoding << ", pieces of " << minPiece;
            EXPECT_EQ(transcoded(text, encoding, minPiece), icuConverted(text, encoding, "UTF-8"))
                << encoding << ", pieces of " << minPiece;
        }
    }
}

TEST(Transcoding, Utf16KeepsPairsAcrossCutsAndReplacesLoneSurrogates) {
    // Random text of ASCII runs, two- and three-byte characters and characters outside the basic
    // plane (surrogate pairs), cut into pieces as small as a few units.
    std::mt19937 random(16);
    std::string utf8;
    const char* const words[] = {"plain ascii words ", "Zürich ", "日本 ", "😀", "𝄞x", "\n", "a,b,c "};
    while (utf8.size() < 100000) utf8 += words[random() % 7];
    for (const bool bigEndian : {false, true}) {
        const char* const name = bigEndian ? "UTF-16BE" : "UTF-16LE";
        const std::string utf16 = icuConverted(utf8, "UTF-8", name);
        for (const std::size_t minPiece : {std::size_t{1} << 30, std::size_t{1000}, std::size_t{6}}) {
            EXPECT_EQ(transcoded(utf16, name, minPiece), utf8) << name << ", pieces of " << minPiece;
        }
    }

    // Damage: lone and reversed surrogates, at the start, in an ASCII run and at the end, and an
    // odd last byte. Each becomes U+FFFD, as ICU's converter makes it.
    struct Case {
        std::vector<std::uint16_t> units;
        bool oddByte;
        std::string expected;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    const Case cases[] = {
        {{0xD83D}, false, replacement},
        {{0xDE00, 'a'}, false, replacement + "a"},
        {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xD83D, 'h', 'i', 'j'}, false, "abcdefg" + replacement + "hij"},
        {{0xDE00, 0xD83D, 'x'}, false, replacement + replacement + "x"},
        {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xD83D, 0xDE00, 'z'}, false, "abcdefg\xF0\x9F\x98\x80z"},
        {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xD83D}, false, "abcdefgh" + replacement},
        {{'a', 'b'}, true, "ab" + replacement},
    };
    for (const bool bigEndian : {false, true}) {
        const char* const name = bigEndian ? "UTF-16BE" : "UTF-16LE";
        for (const Case& c : cases) {
            std::string bytes;
            for (const std::uint16_t unit : c.units) appendUnit(bytes, unit, bigEndian);
            if (c.oddByte) bytes.push_back('\x41');
            EXPECT_EQ(transcoded(bytes, name, std::size_t{1} << 30), c.expected) << name << ", " << c.units.size();
            EXPECT_EQ(transcoded(bytes, name, std::size_t{1} << 30), icuConverted(bytes, name, "UTF-8"))
                << name << ", " << c.units.size();
        }
    }
}
