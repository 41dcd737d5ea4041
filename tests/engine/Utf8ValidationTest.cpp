// UTF-8 validated while the buffer grows gives the verdict of validating the whole, however the
// bytes arrive: characters cut by an arrival, damage at the start, in the middle and at the end.
#include <gtest/gtest.h>

#include <string>

#include "engine/formats/encoding/Utf8Validation.h"

TEST(Utf8Validation, FollowingTheBufferGivesTheVerdictOfTheWhole) {
    const std::string text = "id,name\n1,Zürich 日本 😀\n2,plain\n";
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {text + text + text, true},
        {"\x80" + text, false},                               // a continuation byte first
        {text + "\xE6\x97" + text, false},                    // a character cut short
        {text + "\x80\x80\x80\x80\x80" + text, false},        // a run of continuation bytes
        {text + "\xC0\xAF" + text, false},                    // an overlong form
        {text + "\xED\xA0\x80" + text, false},                // an encoded surrogate
        {text + "\xF0\x9F\x98", false},                       // cut at the very end
        {std::string(100, 'a') + "\xF4\x90\x80\x80", false},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Utf8Validation::isValid(c.bytes), c.valid) << c.bytes;
        for (const std::size_t step :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{64}}) {
            Utf8Validation::Following following;
            for (std::size_t arrived = step; arrived < c.bytes.size(); arrived += step) {
                following.take(std::string_view(c.bytes).substr(0, arrived));
            }
            EXPECT_EQ(following.finish(c.bytes), c.valid) << c.bytes << ", arriving " << step << " bytes at a time";
        }
    }
}
