// JsonWrappedArray: a byte scan that tracks strings (with escapes) and bracket depth. The values
// themselves are checked later by the JSON array loader, which reads the chosen array.
#include "engine/formats/json/JsonWrappedArray.h"

#include <algorithm>

namespace {
bool isSpace(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

std::size_t skipSpace(std::string_view bytes, std::size_t at) {
    while (at < bytes.size() && isSpace(bytes[at])) ++at;
    return at;
}

// The offset just past the string whose opening quote is at `at`, or npos when it never closes.
std::size_t skipString(std::string_view bytes, std::size_t at) {
    for (++at; at < bytes.size(); ++at) {
        if (bytes[at] == '\\') {
            ++at;
        } else if (bytes[at] == '"') {
            return at + 1;
        }
    }
    return std::string_view::npos;
}
}  // namespace

namespace JsonWrappedArray {

std::optional<std::vector<WrappedArray>> find(std::string_view bytes) {
    std::size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    at = skipSpace(bytes, at);
    if (at >= bytes.size() || bytes[at] != '{') return std::nullopt;
    std::vector<WrappedArray> arrays;
    int depth = 0;
    std::optional<std::string> lastKey;  // the key just read at depth 1, until its value starts
    bool expectingValue = false;
    std::optional<WrappedArray> open;  // an array of objects being walked
    for (; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        if (byte == '"') {
            const std::size_t end = skipString(bytes, at);
            if (end == std::string_view::npos) return std::nullopt;
            if (depth == 1 && !expectingValue) lastKey = std::string(bytes.substr(at + 1, end - at - 2));
            at = end - 1;
            continue;
        }
        if (byte == ':' && depth == 1) {
            expectingValue = true;
            continue;
        }
        if (expectingValue && !isSpace(byte)) {
            expectingValue = false;
            if (byte == '[' && depth == 1 && lastKey) {
                const std::size_t first = skipSpace(bytes, at + 1);
                if (first < bytes.size() && bytes[first] == '{') open = WrappedArray{*lastKey, at, 0};
            }
        }
        if (byte == '{' || byte == '[') {
            ++depth;
        } else if (byte == '}' || byte == ']') {
            --depth;
            if (depth == 1 && open && byte == ']') {
                open->end = at + 1;
                arrays.push_back(*open);
                open.reset();
            }
            if (depth == 0) {
                ++at;
                break;
            }
        } else if (byte == ',' && depth == 1) {
            lastKey.reset();
        }
    }
    if (depth != 0) return std::nullopt;
    // Anything but space after the object: JSON Lines, or not JSON.
    if (skipSpace(bytes, at) != bytes.size()) return std::nullopt;
    if (arrays.empty()) return std::nullopt;
    return arrays;
}

std::optional<WrappedArray> choose(const std::vector<WrappedArray>& arrays, const std::string& key) {
    if (arrays.empty()) return std::nullopt;
    if (!key.empty()) {
        for (const WrappedArray& array : arrays)
            if (array.key == key) return array;
        return std::nullopt;
    }
    return *std::max_element(arrays.begin(), arrays.end(), [](const WrappedArray& a, const WrappedArray& b) {
        return a.end - a.start < b.end - b.start;
    });
}

}  // namespace JsonWrappedArray
