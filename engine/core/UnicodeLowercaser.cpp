// Lower-casing through ICU's UTF-8 case mapper, growing the reused buffer when a text expands.
#include "engine/core/UnicodeLowercaser.h"

#include <unicode/ucasemap.h>

#include "engine/core/TextOrder.h"

UnicodeLowercaser::UnicodeLowercaser() {
    UErrorCode status = U_ZERO_ERROR;
    caseMap_ = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);  // "" is the root locale
    if (U_FAILURE(status)) caseMap_ = nullptr;
}

UnicodeLowercaser::~UnicodeLowercaser() {
    if (caseMap_) ucasemap_close(caseMap_);
}

std::string_view UnicodeLowercaser::lower(std::string_view text) {
    buffer_.assign(text);
    if (TextOrder::isAscii(text) || !caseMap_) {
        for (char& c : buffer_) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
        }
        return buffer_;
    }
    buffer_.resize(text.size() + 16);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t length =
            ucasemap_utf8ToLower(caseMap_, buffer_.data(), static_cast<std::int32_t>(buffer_.size()), text.data(),
                                 static_cast<std::int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            buffer_.resize(static_cast<std::size_t>(length));
            continue;
        }
        if (U_FAILURE(status)) break;
        buffer_.resize(static_cast<std::size_t>(length));
        return buffer_;
    }
    buffer_.assign(text);  // ICU refused the text: keep it unchanged rather than lose it
    return buffer_;
}
