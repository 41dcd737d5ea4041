// JsonWriter: the one JSON writer of the program. Keys are sorted by Unicode code point (UTF-8
// byte order); strings escape ", \, / and control characters, and keep other characters as UTF-8.
//
//     std::map<std::string, std::string> members{{"id", "7"}, {"name", "a/b"}};
//     JsonWriter::writeStringObject(members, JsonWriter::Style::compact);  // {"id":"7","name":"a\/b"}
//
// Values parsed by simdjson are written by JsonValueWriter, which uses the same string escaping.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace JsonWriter {

enum class Style {
    compact,  // no white space at all
    pretty,   // "{", LF, two-space indent, "key" : "value", members joined by "," LF, LF "}"
};

namespace detail {
// kEscapes[byte]: 0 when the byte is written as it is, else the letter after the backslash
// ('u' for the \u00XX form).
struct EscapeTable {
    char entries[256];
    constexpr EscapeTable() : entries() {
        for (int byte = 0; byte < 0x20; ++byte) entries[byte] = 'u';
        entries['\b'] = 'b';
        entries['\f'] = 'f';
        entries['\n'] = 'n';
        entries['\r'] = 'r';
        entries['\t'] = 't';
        entries['"'] = '"';
        entries['\\'] = '\\';
        entries['/'] = '/';
    }
};
inline constexpr EscapeTable kEscapes{};
}  // namespace detail

// Appends `text` as a quoted JSON string to `out`, which may be any byte sink with
// append(const char*, size_t) and push_back(char). Runs that need no escape are copied whole.
template <class Out>
void appendQuoted(Out& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    const char* run = text.data();
    const char* const end = text.data() + text.size();
    for (const char* p = run; p != end; ++p) {
        const char escape = detail::kEscapes.entries[static_cast<unsigned char>(*p)];
        if (escape == 0) continue;
        out.append(run, static_cast<std::size_t>(p - run));
        run = p + 1;
        if (escape == 'u') {
            const auto byte = static_cast<unsigned char>(*p);
            const char sequence[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
            out.append(sequence, sizeof sequence);
        } else {
            const char sequence[2] = {'\\', escape};
            out.append(sequence, sizeof sequence);
        }
    }
    out.append(run, static_cast<std::size_t>(end - run));
    out.push_back('"');
}

// Appends `text` as a quoted JSON string to `out`.
void appendString(std::string& out, std::string_view text);
// An object whose values are all strings; std::map already orders keys by code point.
std::string writeStringObject(const std::map<std::string, std::string>& members, Style style);

}  // namespace JsonWriter
