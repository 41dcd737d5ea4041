// requiredRegexLiteral: a run of ASCII characters that every match of a regular expression
// contains, read from the pattern's text, for skipping rows whose bytes cannot hold a match.
//
// The reading is conservative: anything it does not fully understand (alternation, inline
// flags, quoting, escapes with arguments, back references) gives no literal. Of the pattern's
// top-level sequence it keeps the plain characters that must occur once each, in order and next
// to each other; a quantifier that allows zero (?, *, {…}) drops its character, `+` keeps it
// but ends the run, and groups, classes, `.`, anchors and other escapes end a run.
//
//     requiredRegexLiteral("^9007.*5$")  == "9007"
//     requiredRegexLiteral("a|b")        == ""
//     anchoredRegexLiterals("^9007.*5$") == {"9007", "5"}
#pragma once

#include <string>
#include <string_view>

// The longest such run, or an empty text when there is none or the pattern is not understood.
std::string requiredRegexLiteral(std::string_view pattern);

// The runs a pattern pins to the ends of the text: `prefix` follows a leading '^' (every match
// starts the text with it), `suffix` comes right before a final '$' (every match ends the text
// with it, or with it and one line terminator, which '$' also lets stand at the end). Empty
// when there is none or the pattern is not understood.
struct AnchoredRegexLiterals {
    std::string prefix;
    std::string suffix;
};
AnchoredRegexLiterals anchoredRegexLiterals(std::string_view pattern);
