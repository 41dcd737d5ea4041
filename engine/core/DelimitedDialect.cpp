// The out-of-line parts of the dialect: the byte-order mark, unescaping and the line scanner.
#include "engine/core/DelimitedDialect.h"

#include <algorithm>

namespace DelimitedDialect {

std::size_t byteOrderMarkLength(std::string_view data) {
    return data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
                   static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF
               ? 3
               : 0;
}

void appendUnescaped(std::string& out, std::string_view content) {
    // Every quote inside the content is the first of a doubled pair: keep it, skip its partner.
    while (!content.empty()) {
        const std::size_t quoteAt = content.find(kQuote);
        if (quoteAt == std::string_view::npos) {
            out.append(content);
            return;
        }
        out.append(content.substr(0, quoteAt + 1));
        content.remove_prefix(std::min(quoteAt + 2, content.size()));
    }
}

LineScanner::Byte LineScanner::next(char byte) {
    switch (state_) {
        case State::quoted:
            if (byte == kQuote) state_ = State::quoteInQuoted;
            return Byte::ordinary;
        case State::quoteInQuoted:
            if (byte == kQuote) {
                state_ = State::quoted;  // a doubled quote: still inside
                return Byte::ordinary;
            }
            break;  // the field closed; what follows is read like an unquoted byte
        case State::fieldStart:
            if (byte == kQuote) {
                state_ = State::quoted;
                return Byte::ordinary;
            }
            break;
        case State::unquoted: break;
    }
    if (byte == delimiter_) {
        state_ = State::fieldStart;
        return Byte::delimiter;
    }
    if (isLineEnd(byte)) {
        state_ = State::fieldStart;
        return Byte::lineEnd;
    }
    state_ = State::unquoted;
    return Byte::ordinary;
}

}  // namespace DelimitedDialect
