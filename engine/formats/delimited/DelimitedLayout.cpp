// DelimitedLayout: detection looks at a bounded window of the first bytes; the rewrites are one
// pass each and run only for files that need them.
#include "engine/formats/delimited/DelimitedLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/DelimitedDialect.h"
#include "engine/formats/FormatDetection.h"

namespace {
// Counts the header line, whose field count is the yardstick, so at most 19 further lines are
// compared with it.
constexpr std::size_t kBodyLinesChecked = 20;

// The lines of `window` (without their ends); the last, possibly cut, line is left out when the
// window does not end with a line end.
std::vector<std::string_view> linesOf(std::string_view window) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < window.size()) {
        std::size_t end = start;
        while (end < window.size() && !DelimitedDialect::isLineEnd(window[end])) ++end;
        if (end == window.size()) break;
        lines.push_back(window.substr(start, end - start));
        start = end + 1;
        // A "\r\n" pair is one line end; taken as two it would add an empty line after each real
        // one. "a\r\nb\n" gives "a" and "b".
        if (window[end] == '\r' && start < window.size() && window[start] == '\n') ++start;
    }
    return lines;
}

// Fields of one line under the dialect.
std::size_t fieldCount(std::string_view line, char delimiter) {
    std::size_t count = 0;
    DelimitedDialect::forEachField(line.data(), 0, line.size(), delimiter, DelimitedDialect::MemchrSearch{},
                                   [&](const DelimitedDialect::RawField&) {
                                       ++count;
                                       // Returning true would stop the walk at the first field.
                                       return false;
                                   });
    return count;
}

// One past the end of the line holding `from`, or the size of `bytes` when no line end follows.
// From any position before the end the result is larger than `from`, which the loops calling it
// rely on to finish. Quotes are not considered.
std::size_t lineEndAfter(std::string_view bytes, std::size_t from) {
    std::size_t at = from;
    while (at < bytes.size() && !DelimitedDialect::isLineEnd(bytes[at])) ++at;
    if (at < bytes.size()) {
        ++at;
        if (bytes[at - 1] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return at;
}

// A read-only buffer is copied before its bytes are changed; another passes through without a
// copy. Views must be taken from the returned buffer.
ByteBuffer writable(ByteBuffer bytes) {
    if (!bytes.isReadOnly()) return bytes;
    return ByteBuffer::copyOf(bytes.view());
}
}  // namespace

namespace DelimitedLayout {

LeadingLines detectLeadingLines(std::string_view firstBytes) {
    std::string_view window = firstBytes;
    window.remove_prefix(DelimitedDialect::byteOrderMarkLength(window));
    LeadingLines found;
    if (window.size() >= 5 && (window.substr(0, 4) == "sep=" || window.substr(0, 4) == "SEP=")) {
        const std::size_t end = lineEndAfter(window, 0);
        std::string_view line = window.substr(4, end - 4);
        while (!line.empty() && DelimitedDialect::isLineEnd(line.back())) line.remove_suffix(1);
        // "sep=;\r\n" leaves ";" and a length of 7. With no byte or several after the "=", the
        // line is not taken as a delimiter line and the '#' check below goes on.
        if (line.size() == 1) {
            found.length = end;
            found.delimiter = line[0];
            return found;
        }
    }
    const std::vector<std::string_view> lines = linesOf(window);
    std::size_t comments = 0;
    std::size_t commentBytes = 0;
    while (comments < lines.size() && lines[comments].starts_with('#')) {
        // linesOf and lineEndAfter split at the same places, so this offset stays in step with the
        // line index.
        commentBytes = lineEndAfter(window, commentBytes);
        ++comments;
    }
    if (comments == 0 || comments == lines.size()) return found;
    const std::string_view body = window.substr(commentBytes);
    // Sniffed from the body alone, so that punctuation in the '#' lines has no say.
    const char delimiter = static_cast<char>(FormatDetection::sniffDelimiter(body));
    const std::size_t last = std::min(lines.size(), comments + kBodyLinesChecked);
    const std::size_t fields = fieldCount(lines[comments], delimiter);
    if (fields < 2) return found;
    for (std::size_t line = comments + 1; line < last; ++line) {
        if (!lines[line].empty() && fieldCount(lines[line], delimiter) != fields) return found;
    }
    // A header that merely starts with '#' splits like the body: it is no comment.
    for (std::size_t line = 0; line < comments; ++line) {
        // One such line is enough to keep them all: "#id,name" above "1,Ann" has two fields, as
        // the body does.
        if (fieldCount(lines[line], delimiter) == fields) return found;
    }
    found.length = commentBytes;
    return found;
}

// Stops at the end of the bytes when there are fewer lines. The mark is left out of the result
// because dropLeading adds it again.
std::size_t lengthOfLines(std::string_view bytes, std::uint64_t count) {
    const std::size_t mark = DelimitedDialect::byteOrderMarkLength(bytes);
    std::size_t at = mark;
    for (std::uint64_t line = 0; line < count && at < bytes.size(); ++line) at = lineEndAfter(bytes, at);
    return at - mark;
}

ByteBuffer dropLeading(ByteBuffer bytes, std::size_t length) {
    if (length == 0) return bytes;
    bytes = writable(std::move(bytes));
    const std::size_t mark = DelimitedDialect::byteOrderMarkLength(bytes.view());
    // With a mark of 3, a length of 6 and 20 bytes, `from` is 9: 11 bytes move down to offset 3
    // and 14 remain. A length past the end leaves only the mark.
    const std::size_t from = std::min(bytes.size(), mark + length);
    char* data = bytes.mutableData();
    std::memmove(data + mark, data + from, bytes.size() - from);
    bytes.truncate(bytes.size() - (from - mark));
    return bytes;
}

ByteBuffer dropLinesStartingWith(ByteBuffer bytes, std::string_view prefix) {
    // Every line starts with an empty prefix, so going on would drop them all.
    if (prefix.empty()) return bytes;
    bytes = writable(std::move(bytes));
    const std::string_view view = bytes.view();
    char* data = bytes.mutableData();
    std::size_t written = DelimitedDialect::byteOrderMarkLength(view);
    for (std::size_t at = written; at < view.size();) {
        const std::size_t end = lineEndAfter(view, at);
        if (!view.substr(at, end - at).starts_with(prefix)) {
            // `view` reads the same memory that is being compacted. `written` never passes `at`,
            // so lines still to be read are intact; the ranges may overlap, hence memmove.
            std::memmove(data + written, data + at, end - at);
            written += end - at;
        }
        at = end;
    }
    bytes.truncate(written);
    return bytes;
}

// Both passes must agree on which fields are wrapped, since the output is sized exactly from the
// first. With a comma, `"a"b,c"` becomes `"""a""b",c"`: 7 bytes plus two enclosing quotes and two
// doubled ones. The quote in `c"` does not open its field and stays single.
ByteBuffer quotesAsPlainBytes(std::string_view bytes, char delimiter) {
    const auto fieldStart = [&](std::size_t at) {
        return at == 0 || bytes[at - 1] == delimiter || DelimitedDialect::isLineEnd(bytes[at - 1]);
    };
    // First pass: the bytes added (two quotes around each such field, one per quote inside it).
    std::size_t added = 0;
    bool inQuotedField = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        if (byte == delimiter || DelimitedDialect::isLineEnd(byte)) {
            inQuotedField = false;
        } else if (byte == '"') {
            if (fieldStart(at)) {
                inQuotedField = true;
                added += 2;
            }
            // The opening quote counts here too, as it is itself doubled inside the new pair.
            if (inQuotedField) ++added;
        }
    }
    ByteBuffer output = ByteBuffer::allocate(bytes.size() + added);
    char* out = output.mutableData();
    inQuotedField = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        if (byte == delimiter || DelimitedDialect::isLineEnd(byte)) {
            // The enclosing quote must come before the delimiter or line end. In "\r\n" the '\r'
            // clears the flag, so the '\n' adds none.
            if (inQuotedField) *out++ = '"';
            inQuotedField = false;
        } else if (byte == '"' && fieldStart(at)) {
            inQuotedField = true;
            *out++ = '"';
        }
        *out++ = byte;
        if (byte == '"' && inQuotedField) *out++ = '"';
    }
    // A last field without a line end is closed here.
    if (inQuotedField) *out++ = '"';
    return output;
}

bool physicalLinesRegular(std::string_view bytes, char delimiter) {
    std::optional<std::size_t> expected;
    std::size_t count = 0;
    bool empty = true;
    // Runs one step past the last byte, so that a final line without a line end is compared as
    // well.
    for (std::size_t at = DelimitedDialect::byteOrderMarkLength(bytes); at <= bytes.size(); ++at) {
        if (at == bytes.size() || DelimitedDialect::isLineEnd(bytes[at])) {
            // The gap inside "\r\n" looks like an empty line and is skipped. Text with no filled
            // line counts as regular.
            if (!empty) {
                if (!expected) expected = count;
                if (count != *expected) return false;
            }
            count = 0;
            empty = true;
            continue;
        }
        empty = false;
        count += bytes[at] == delimiter;
    }
    return true;
}

}  // namespace DelimitedLayout
