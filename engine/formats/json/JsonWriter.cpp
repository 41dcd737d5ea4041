// JSON text output: string escaping and objects of string values, compact or pretty.
#include "engine/formats/json/JsonWriter.h"

namespace JsonWriter {

void appendString(std::string& out, std::string_view text) { appendQuoted(out, text); }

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
