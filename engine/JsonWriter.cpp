// JSON text output: string escaping and objects of string values, compact or pretty.
#include "engine/JsonWriter.h"

namespace JsonWriter {

void appendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and pass for control
        // characters below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Separators are written before each member but the first, so none trails. An empty map gives {}
// in compact style and, in pretty style, braces with two line feeds between them.
std::string writeStringObject(const std::map<std::string, std::string>& members, Style style) {
    const bool pretty = style == Style::pretty;
    std::string out = pretty ? "{\n" : "{";
    bool first = true;
    for (const auto& [key, value] : members) {
        if (!first) out += pretty ? ",\n" : ",";
        first = false;
        if (pretty) out += "  ";
        appendString(out, key);
        out += pretty ? " : " : ":";
        appendString(out, value);
    }
    out += pretty ? "\n}" : "}";
    return out;
}

}  // namespace JsonWriter
