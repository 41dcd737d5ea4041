// The JSON writer's string escaping and its compact and pretty object layouts.
#include <gtest/gtest.h>

#include "engine/formats/json/JsonWriter.h"

TEST(JsonWriter, EscapesQuotesBackslashSlashAndControlsOnly) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {"a\"b\\c/d", R"("a\"b\\c\/d")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
        {std::string("nul\0here", 8), R"("nul\u0000here")"},
        {"\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
    };
    for (const Case& c : cases) {
        // Text already in `out` must survive, since `appendString` adds to the string and does not
        // replace it.
        std::string out = "prefix:";
        JsonWriter::appendString(out, c.text);
        EXPECT_EQ(out, "prefix:" + c.json) << c.text;
    }
}

TEST(JsonWriter, StringObjectsCompactAndPretty) {
    // The map orders keys by their bytes, so `a` comes before `b` and the non-ASCII key, starting
    // with C3, comes last. Both layouts keep that order.
    const std::map<std::string, std::string> members{{"b", "2"}, {"a", "x/y"}, {"\xC3\xA9", ""}};
    EXPECT_EQ(JsonWriter::writeStringObject(members, JsonWriter::Style::compact),
              "{\"a\":\"x\\/y\",\"b\":\"2\",\"\xC3\xA9\":\"\"}");
    EXPECT_EQ(JsonWriter::writeStringObject(members, JsonWriter::Style::pretty),
              "{\n  \"a\" : \"x\\/y\",\n  \"b\" : \"2\",\n  \"\xC3\xA9\" : \"\"\n}");
    EXPECT_EQ(JsonWriter::writeStringObject({}, JsonWriter::Style::compact), "{}");
}
