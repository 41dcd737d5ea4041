// Format and delimiter detection over bounded windows of the file's bytes. The delimiter is the
// one of TAB, '|', ';' and ',' that splits the first line into the most fields when the line is read
// with that delimiter, under the dialect's quoting rules.
#include "engine/formats/FormatDetection.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/DelimitedDialect.h"

namespace {
constexpr std::size_t kFirstByteWindow = 512;
constexpr std::size_t kSniffWindow = 8192;

// How many fields beyond the first the first line of `window` has when read with `delimiter`:
// the delimiters outside quoted fields, up to the first line end outside them.
int firstLineDelimiterCount(std::string_view window, std::uint8_t delimiter) {
    DelimitedDialect::LineScanner scanner(static_cast<char>(delimiter));
    int count = 0;
    for (char byte : window) {
        const DelimitedDialect::LineScanner::Byte kind = scanner.next(byte);
        if (kind == DelimitedDialect::LineScanner::Byte::lineEnd) break;
        if (kind == DelimitedDialect::LineScanner::Byte::delimiter) ++count;
    }
    return count;
}

// The first byte of the first 512 that is not TAB, LF, CR or space, after a byte-order mark.
std::optional<char> firstNonWhitespaceByte(std::string_view data) {
    std::string_view window = data.substr(0, kFirstByteWindow);
    window.remove_prefix(DelimitedDialect::byteOrderMarkLength(window));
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
    if (const std::size_t mark = DelimitedDialect::byteOrderMarkLength(window)) {
        if (window.size() == mark) return kComma;
        window.remove_prefix(mark);
    }
    const int tabs = firstLineDelimiterCount(window, kTab);
    const int commas = firstLineDelimiterCount(window, kComma);
    const int semicolons = firstLineDelimiterCount(window, kSemicolon);
    const int pipes = firstLineDelimiterCount(window, kPipe);
    if (tabs > commas && tabs > semicolons && tabs > pipes) return kTab;
    if (pipes > commas && pipes > semicolons) return kPipe;
    if (semicolons > commas) return kSemicolon;
    return kComma;
}

std::uint8_t sniffCSVDelimiter(std::string_view data) {
    const std::uint8_t sniffed = sniffDelimiter(data);
    return sniffed == kTab ? kComma : sniffed;
}

DetectedFormat detectWithDelimiter(std::string_view path, std::optional<std::string_view> firstBytes) {
    const TabularFormat format = detect(path, firstBytes);
    if (format == TabularFormat::tsv) return {format, kTab};
    if (format == TabularFormat::csv) return {format, sniffCSVDelimiter(firstBytes.value_or(std::string_view()))};
    return {format, kComma};
}

}  // namespace FormatDetection
