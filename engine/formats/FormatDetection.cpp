// Format and delimiter detection over bounded windows of the file's bytes.
#include "engine/formats/FormatDetection.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {
constexpr std::size_t kFirstByteWindow = 512;
constexpr std::size_t kSniffWindow = 8192;

bool startsWithByteOrderMark(std::string_view data) {
    return data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
           static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF;
}

// The first byte of the first 512 that is not TAB, LF, CR or space, after a byte-order mark.
std::optional<char> firstNonWhitespaceByte(std::string_view data) {
    std::string_view window = data.substr(0, kFirstByteWindow);
    if (startsWithByteOrderMark(window)) window.remove_prefix(3);
    for (char byte : window) {
        if (byte != '\t' && byte != '\n' && byte != '\r' && byte != ' ') return byte;
    }
    return std::nullopt;
}

std::string lowercasedExtension(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
}  // namespace

namespace FormatDetection {

TabularFormat detect(std::string_view path, std::optional<std::string_view> sampleData) {
    const std::string extension = lowercasedExtension(path);
    if (extension == "tsv" || extension == "tab") return TabularFormat::tsv;
    if (extension == "jsonl" || extension == "ndjson") return TabularFormat::jsonl;
    if (extension == "json") {
        if (!sampleData) return TabularFormat::json;
        std::optional<char> first = firstNonWhitespaceByte(*sampleData);
        return first == '{' ? TabularFormat::jsonl : TabularFormat::json;
    }
    if (!sampleData) return TabularFormat::csv;
    std::optional<char> first = firstNonWhitespaceByte(*sampleData);
    if (first == '[') return TabularFormat::json;
    if (first == '{') return TabularFormat::jsonl;
    return sniffDelimiter(*sampleData) == kTab ? TabularFormat::tsv : TabularFormat::csv;
}

std::uint8_t sniffDelimiter(std::string_view data) {
    std::string_view window = data.substr(0, std::min(data.size(), kSniffWindow));
    if (window.empty()) return kComma;
    if (startsWithByteOrderMark(window)) {
        if (window.size() < 4) return kComma;
        window.remove_prefix(3);
    }
    int tabs = 0, commas = 0, semicolons = 0;
    bool inQuotes = false;
    for (std::size_t i = 0; i < window.size(); ++i) {
        const char byte = window[i];
        if (inQuotes) {
            if (byte == '"') {
                if (i + 1 < window.size() && window[i + 1] == '"') {
                    ++i;
                } else {
                    inQuotes = false;
                }
            }
            continue;
        }
        if (byte == '"') inQuotes = true;
        else if (byte == '\n' || byte == '\r') break;
        else if (byte == '\t') ++tabs;
        else if (byte == ',') ++commas;
        else if (byte == ';') ++semicolons;
    }
    if (tabs > commas && tabs > semicolons) return kTab;
    if (semicolons > commas) return kSemicolon;
    return kComma;
}

std::uint8_t sniffCSVDelimiter(std::string_view data) {
    return sniffDelimiter(data) == kSemicolon ? kSemicolon : kComma;
}

}  // namespace FormatDetection
