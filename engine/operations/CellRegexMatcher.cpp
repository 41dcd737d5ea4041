// Cell matching with ICU's C regular-expression API over UTF-8 UTexts. Regions use ICU's default
// anchoring and opaque bounds, so a cell given as a region behaves exactly like the same cell
// given as its own text: anchors hold at its ends, and neither matches nor look-ahead see the
// neighbouring bytes. Look-behind is the exception (ICU lets it read before the region), so
// patterns that may hold one never use regions.
#include "engine/operations/CellRegexMatcher.h"

#include <algorithm>
#include <cstdint>

CellRegexMatcher::CellRegexMatcher(std::string_view pattern, bool caseSensitive, std::string_view data,
                                   std::int64_t windowBytes)
    : data_(data), windowBytes_(std::clamp<std::int64_t>(windowBytes, 1, kWindowBytes)) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    UText patternText = UTEXT_INITIALIZER;
    utext_openUTF8(&patternText, pattern.data(), static_cast<std::int64_t>(pattern.size()), &status);
    URegularExpression* compiled =
        uregex_openUText(&patternText, caseSensitive ? 0 : UREGEX_CASE_INSENSITIVE, &parseError, &status);
    utext_close(&patternText);  // the compiled pattern keeps its own copy
    if (U_FAILURE(status) || !compiled) {
        if (compiled) uregex_close(compiled);
        return;
    }
    cellMatcher_ = compiled;
    uregex_setTimeLimit(cellMatcher_, kMatchTimeLimit, &status);
    // ICU's look-behind reads before a region's start even with opaque bounds, so patterns that
    // may contain one ("(?<=", "(?<!", and named groups, to be safe) match every cell as its own text.
    const bool mayLookBehind = pattern.find("(?<") != std::string_view::npos;
    if (!data_.empty() && !mayLookBehind) {
        regionMatcher_ = uregex_clone(cellMatcher_, &status);
        uregex_setTimeLimit(regionMatcher_, kMatchTimeLimit, &status);  // a clone starts without one
        if (U_FAILURE(status)) {
            if (regionMatcher_) uregex_close(regionMatcher_);
            regionMatcher_ = nullptr;
        }
    }
    emptyMatches_ = matchesCopy(std::string_view());
}

CellRegexMatcher::~CellRegexMatcher() {
    if (regionMatcher_) uregex_close(regionMatcher_);
    if (cellMatcher_) uregex_close(cellMatcher_);
    utext_close(&whole_);
    utext_close(&cell_);
}

bool CellRegexMatcher::coverWithWindow(std::string_view cell) {
    const char* dataEnd = data_.data() + data_.size();
    if (!regionMatcher_ || cell.data() < data_.data() || cell.data() + cell.size() > dataEnd) return false;
    if (cell.data() >= window_.data() && cell.data() + cell.size() <= window_.data() + window_.size()) return true;
    const auto length = std::min<std::int64_t>(windowBytes_, dataEnd - cell.data());
    if (static_cast<std::int64_t>(cell.size()) > length) return false;  // a cell longer than any window
    UErrorCode status = U_ZERO_ERROR;
    utext_openUTF8(&whole_, cell.data(), length, &status);
    uregex_setUText(regionMatcher_, &whole_, &status);
    if (U_FAILURE(status)) {
        window_ = {};
        return false;
    }
    window_ = std::string_view(cell.data(), static_cast<std::size_t>(length));
    return true;
}

bool CellRegexMatcher::matches(std::string_view cell) {
    if (!cellMatcher_) return false;
    if (cell.empty()) return emptyMatches_;
    if (!coverWithWindow(cell)) return matchesCopy(cell);
    UErrorCode status = U_ZERO_ERROR;
    const auto start = static_cast<std::int64_t>(cell.data() - window_.data());
    uregex_setRegion64(regionMatcher_, start, start + static_cast<std::int64_t>(cell.size()), &status);
    const bool found = uregex_findNext(regionMatcher_, &status);
    return U_SUCCESS(status) && found;
}

bool CellRegexMatcher::matchesCopy(std::string_view cell) {
    static const char kEmpty[] = "";
    UErrorCode status = U_ZERO_ERROR;
    utext_openUTF8(&cell_, cell.empty() ? kEmpty : cell.data(), static_cast<std::int64_t>(cell.size()), &status);
    uregex_setUText(cellMatcher_, &cell_, &status);
    const bool found = uregex_find(cellMatcher_, 0, &status);
    return U_SUCCESS(status) && found;
}
