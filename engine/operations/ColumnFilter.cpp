// The operator table of column filters and the checks a filter's values must pass.
#include "engine/operations/ColumnFilter.h"

#include <array>
#include <utility>

#include "engine/core/NumberRule.h"
#include "engine/core/Utf8.h"
#include "engine/operations/CellRegexMatcher.h"
#include "engine/operations/DateKey.h"

namespace {
// Ties each filter operator to its command-line token, groups operators by the values they take
// and the column types they suit, and explains why a filter cannot be used. Both token lookups and
// the list of offered operators walk this one table, so its order is the order filterOperatorsFor
// returns. The size is written out: raising it without adding a row leaves a zero entry, which
// reads as equals with an empty token. columnFilterProblem rests on the same small predicates as
// the rest.
constexpr std::array<std::pair<FilterOperator, std::string_view>, 16> kTokens = {{
    {FilterOperator::equals, "equals"},
    {FilterOperator::notEquals, "not-equals"},
    {FilterOperator::contains, "contains"},
    {FilterOperator::notContains, "not-contains"},
    {FilterOperator::startsWith, "starts-with"},
    {FilterOperator::endsWith, "ends-with"},
    {FilterOperator::matches, "matches"},
    {FilterOperator::isEmpty, "empty"},
    {FilterOperator::isNotEmpty, "not-empty"},
    {FilterOperator::oneOf, "one-of"},
    {FilterOperator::less, "lt"},
    {FilterOperator::lessOrEqual, "le"},
    {FilterOperator::greater, "gt"},
    {FilterOperator::greaterOrEqual, "ge"},
    {FilterOperator::between, "between"},
    {FilterOperator::notBetween, "not-between"},
}};

bool isOrderedType(ColumnType type) { return isNumeric(type) || type == ColumnType::date; }

// Whether `text` is a bound a column of `type` can be ordered against.
bool isBound(std::string_view text, ColumnType type) {
    return type == ColumnType::date ? DateKey::parse(text).has_value() : NumberRule::parse(text).has_value();
}
}  // namespace

std::string_view filterOperatorToken(FilterOperator op) {
    for (const auto& [candidate, token] : kTokens) {
        if (candidate == op) return token;
    }
    // An operator without a row in the table ends here with an empty token, and filterOperatorsFor
    // would not offer it either.
    return {};
}

std::optional<FilterOperator> filterOperatorFromToken(std::string_view token) {
    for (const auto& [op, candidate] : kTokens) {
        if (candidate == token) return op;
    }
    return std::nullopt;
}

// The result is a view into filter.upperValue, so it must not outlive the filter. "<20" gives "20"
// and "20" stays as it is.
std::string_view filterUpperBound(const ColumnFilter& filter) {
    std::string_view bound = filter.upperValue;
    if (bound.starts_with('<')) bound.remove_prefix(1);
    return bound;
}

bool filterUpperBoundIncluded(const ColumnFilter& filter) { return !filter.upperValue.starts_with('<'); }

bool filterOperatorTakesRange(FilterOperator op) {
    return op == FilterOperator::between || op == FilterOperator::notBetween;
}

bool filterOperatorTakesNoValue(FilterOperator op) {
    return op == FilterOperator::isEmpty || op == FilterOperator::isNotEmpty;
}

bool filterOperatorIsOrdered(FilterOperator op) {
    return op == FilterOperator::less || op == FilterOperator::lessOrEqual || op == FilterOperator::greater ||
           op == FilterOperator::greaterOrEqual || filterOperatorTakesRange(op);
}

bool filterOperatorApplies(FilterOperator op, ColumnType type) {
    return !filterOperatorIsOrdered(op) || isOrderedType(type);
}

std::vector<FilterOperator> filterOperatorsFor(ColumnType type) {
    std::vector<FilterOperator> ops;
    for (const auto& [op, token] : kTokens) {
        if (filterOperatorApplies(op, type)) ops.push_back(op);
    }
    return ops;
}

// The negated operators are absent because a cell passes them by lacking the text, and oneOf
// because its cells may hold any of several texts.
bool filterOperatorNeedsText(FilterOperator op) {
    return op == FilterOperator::equals || op == FilterOperator::contains || op == FilterOperator::startsWith ||
           op == FilterOperator::endsWith;
}

// Reports the first problem found: the column's type, then the lower bound, then the upper one.
// The members of `values` are not checked.
std::optional<std::string> columnFilterProblem(const ColumnFilter& filter, ColumnType type) {
    const std::string_view token = filterOperatorToken(filter.op);
    if (filterOperatorIsOrdered(filter.op)) {
        if (!isOrderedType(type)) return std::string(token) + " compares numbers or dates only";
        const char* kind = type == ColumnType::date ? "a date" : "a number";
        if (!isBound(filter.value, type)) return "'" + filter.value + "' is not " + kind;
        if (filterOperatorTakesRange(filter.op) && !isBound(filterUpperBound(filter), type)) {
            return "'" + filter.upperValue + "' is not " + kind;
        }
    }
    // The pattern is compiled into a throwaway matcher, after the same UTF-8 repair
    // ColumnFilterMatcher applies, so both compile the same text. The empty data view keeps it
    // from creating a region matcher.
    if (filter.op == FilterOperator::matches &&
        !CellRegexMatcher(Utf8::repaired(filter.value), false, std::string_view()).valid()) {
        return "'" + filter.value + "' is not a valid regular expression";
    }
    return std::nullopt;
}
