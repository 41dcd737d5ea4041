// Cell match ranges: plain needles through QString's case-insensitive search, regular
// expressions through ICU on the cell's UTF-16 text in place (no copy), bounded by a region.
#include "app/table/CellMatchHighlighter.h"

#include <algorithm>

#include <unicode/uregex.h>

#include "engine/operations/CellRegexMatcher.h"

struct CellMatchHighlighter::Pattern {
    int column = -1;                      // the dataset column, or −1 for every column
    QString needle;                       // a plain needle, when `regex` is null
    URegularExpression* regex = nullptr;  // a compiled expression; matched on the GUI thread only

    ~Pattern() {
        if (regex) uregex_close(regex);
    }
};

namespace {
// Compiles `pattern` as the filtering does (ICU, case-insensitive, the same time limit), or null.
URegularExpression* compile(const QString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    URegularExpression* regex =
        uregex_open(reinterpret_cast<const UChar*>(pattern.utf16()), static_cast<std::int32_t>(pattern.size()),
                    UREGEX_CASE_INSENSITIVE, &parseError, &status);
    if (U_FAILURE(status)) {
        if (regex) uregex_close(regex);
        return nullptr;
    }
    uregex_setTimeLimit(regex, CellRegexMatcher::kMatchTimeLimit, &status);
    return regex;
}

void addPlainMatches(const QString& needle, QStringView text, std::vector<CellMatchHighlighter::Range>& out) {
    qsizetype from = 0;
    while (static_cast<int>(out.size()) < CellMatchHighlighter::kMaxRanges) {
        const qsizetype at = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0) break;
        out.push_back({at, needle.size()});
        from = at + needle.size();
    }
}

void addRegexMatches(URegularExpression* regex, const QString& text, qsizetype limit,
                     std::vector<CellMatchHighlighter::Range>& out) {
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(regex, reinterpret_cast<const UChar*>(text.utf16()), static_cast<std::int32_t>(text.size()),
                   &status);
    // A region over the part looked at, whose end is no end of the cell: `$` still means the
    // cell's real end, which lies past the region in a longer cell.
    uregex_setRegion(regex, 0, static_cast<std::int32_t>(limit), &status);
    uregex_useAnchoringBounds(regex, false, &status);
    while (U_SUCCESS(status) && static_cast<int>(out.size()) < CellMatchHighlighter::kMaxRanges &&
           uregex_findNext(regex, &status) && U_SUCCESS(status)) {
        const std::int32_t start = uregex_start(regex, 0, &status);
        const std::int32_t end = uregex_end(regex, 0, &status);
        if (U_FAILURE(status)) break;
        if (end > start) out.push_back({start, end - start});  // an empty match shows nothing
    }
    // The matcher must not keep pointing at the cell's text once it is gone.
    status = U_ZERO_ERROR;
    static const UChar none[] = {0};
    uregex_setText(regex, none, 0, &status);
}
}  // namespace

CellMatchHighlighter::CellMatchHighlighter() = default;
CellMatchHighlighter::~CellMatchHighlighter() = default;

bool CellMatchHighlighter::setQuery(const QString& search, bool useRegex, const std::vector<ColumnFilter>& filters) {
    std::vector<ColumnFilter> textFilters;
    for (const ColumnFilter& filter : filters)
        if (filter.op == FilterOperator::contains || filter.op == FilterOperator::matches)
            textFilters.push_back(filter);
    if (search == search_ && useRegex == useRegex_ && textFilters == filters_) return false;
    search_ = search;
    useRegex_ = useRegex;
    filters_ = textFilters;
    patterns_.clear();
    const auto add = [this](int column, const QString& text, bool regex) {
        if (text.isEmpty()) return;
        auto pattern = std::make_unique<Pattern>();
        pattern->column = column;
        if (regex) {
            pattern->regex = compile(text);
            if (!pattern->regex) return;  // an invalid expression matches nothing
        } else {
            pattern->needle = text;
        }
        patterns_.push_back(std::move(pattern));
    };
    add(-1, search, useRegex);
    for (const ColumnFilter& filter : filters_)
        add(static_cast<int>(filter.column), QString::fromStdString(filter.value),
            filter.op == FilterOperator::matches);
    return true;
}

bool CellMatchHighlighter::appliesTo(int column) const {
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [column](const auto& pattern) { return pattern->column < 0 || pattern->column == column; });
}

std::vector<CellMatchHighlighter::Range> CellMatchHighlighter::ranges(int column, const QString& text) const {
    std::vector<Range> found;
    if (text.isEmpty()) return found;
    const qsizetype limit = std::min(text.size(), kMaxCharacters);
    for (const auto& pattern : patterns_) {
        if (pattern->column >= 0 && pattern->column != column) continue;
        if (pattern->regex)
            addRegexMatches(pattern->regex, text, limit, found);
        else
            addPlainMatches(pattern->needle, QStringView(text).left(limit), found);
    }
    if (patterns_.size() < 2) return found;
    // Several patterns: one ordered list without overlaps, so no character is tinted twice.
    std::sort(found.begin(), found.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    std::vector<Range> merged;
    for (const Range& range : found) {
        if (!merged.empty() && range.start <= merged.back().start + merged.back().length) {
            const qsizetype end = std::max(merged.back().start + merged.back().length, range.start + range.length);
            merged.back().length = end - merged.back().start;
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}
