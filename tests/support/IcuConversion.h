// Text converted between encodings by ICU, for tests that make files in other encodings or check
// a converter against ICU's.
#pragma once

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdint>
#include <string>

// `bytes` in `from` converted to `to` by ICU, with its default substitution.
inline std::string icuConverted(const std::string& bytes, const char* from, const char* to) {
    std::string out(bytes.size() * 4 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length = ucnv_convert(to, from, out.data(), static_cast<std::int32_t>(out.size()), bytes.data(),
                                             static_cast<std::int32_t>(bytes.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(static_cast<std::size_t>(std::max(length, 0)));
    return out;
}

// `utf8` in `encoding`.
inline std::string encoded(const std::string& utf8, const char* encoding) {
    return icuConverted(utf8, "UTF-8", encoding);
}
