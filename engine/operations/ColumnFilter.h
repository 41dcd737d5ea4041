// ColumnFilter: one condition on one column (a chip of the filter bar, a --where of the CLI): the
// column, an operator and the value or values it compares with. A plain value type; what it
// means for a cell is decided by ColumnFilterMatcher, by the column's type.
//
//     ColumnFilter carrier{.column = 3, .op = FilterOperator::equals, .value = "FedEx"};
//     ColumnFilter cost{.column = 7, .op = FilterOperator::between, .value = "10", .upperValue = "20"};
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ColumnType.h"

enum class FilterOperator {
    equals,
    notEquals,
    contains,
    notContains,
    startsWith,
    endsWith,
    matches,  // a regular expression found in the cell
    isEmpty,
    isNotEmpty,
    oneOf,  // the cell equals one of `values`
    less,   // the ordered ones apply to numbers and dates only
    lessOrEqual,
    greater,
    greaterOrEqual,
    between,     // value ≤ cell ≤ upperValue
    notBetween,  // every cell `between` refuses: outside the range, empty or not a number or date
};

// The upper bound of `between` and `notBetween` may start with "<": the range then ends just
// before it, as a histogram bin that holds its lower bound but not its upper one ("10", "<20").
struct ColumnFilter {
    std::int64_t column = 0;
    FilterOperator op = FilterOperator::equals;
    std::string value;                // the compared text; the lower bound of `between`
    std::string upperValue;           // the upper bound of `between`, "<" first when it is left out
    std::vector<std::string> values;  // the set of `oneOf`

    bool operator==(const ColumnFilter&) const = default;
};

// The operator's token on the command line: "equals", "not-equals", "contains", "not-contains",
// "starts-with", "ends-with", "matches", "empty", "not-empty", "one-of", "lt", "le", "gt", "ge",
// "between", "not-between".
std::string_view filterOperatorToken(FilterOperator op);
std::optional<FilterOperator> filterOperatorFromToken(std::string_view token);
// The upper bound's text without a leading "<", and whether the bound itself is in the range.
std::string_view filterUpperBound(const ColumnFilter& filter);
bool filterUpperBoundIncluded(const ColumnFilter& filter);
// Whether the operator takes a lower and an upper bound (between, not between).
bool filterOperatorTakesRange(FilterOperator op);

// Whether the operator takes no value (empty, not empty).
bool filterOperatorTakesNoValue(FilterOperator op);
// Whether the operator orders values (<, ≤, >, ≥, between, not between), which only numbers and
// dates have.
bool filterOperatorIsOrdered(FilterOperator op);
// Whether the operator is offered for a column of `type`.
bool filterOperatorApplies(FilterOperator op, ColumnType type);
// The operators offered for a column of `type`, in menu order.
std::vector<FilterOperator> filterOperatorsFor(ColumnType type);
// Whether a cell passes only when it holds a piece of text of the filter's own (equals, contains,
// starts with, ends with): the operators a prefilter on a row's bytes can rule rows out for.
bool filterOperatorNeedsText(FilterOperator op);

// What is wrong with `filter` for a column of `type`, or nothing: an ordered operator on a column
// that is neither numbers nor dates, a bound that is not a number or date of the column's kind,
// a regular expression that does not compile.
std::optional<std::string> columnFilterProblem(const ColumnFilter& filter, ColumnType type);
