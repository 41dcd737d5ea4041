// --where, --sort and --columns: parsing against the dataset's headers.
#include "cli/SelectionOptions.h"

#include <algorithm>
#include <charconv>

#include <simdjson.h>

#include "cli/CommandLine.h"

namespace {
// Turns the texts of --where, --sort and --columns into column indices, filters and sort keys for
// one loaded dataset. Each column text passes through resolveColumnArgument, which tries it as a
// whole number here and only then as a header name. A number comes back without a range check, so
// chosenColumns tests it and parseWhereArgument guards its type lookup. Bad input ends in a
// UsageError.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used up: "12a" stops at the a and "+3" fails at once, so both are
    // looked up as names. A number too large for 64 bits reports an error and is treated as a name
    // too.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

// The JSON array of texts of a one-of value.
std::vector<std::string> jsonTexts(const std::string& text) {
    // The parser owns the memory that the array and its elements point into, so it must outlive
    // the loop below.
    simdjson::dom::parser parser;
    simdjson::dom::array array;
    // simdjson carries an error along the chain, so broken JSON and a root that is not an array
    // both end here.
    if (parser.parse(text).get_array().get(array) != simdjson::SUCCESS) {
        throw UsageError("--where one-of takes a JSON array of texts, not '" + text + "'");
    }
    std::vector<std::string> values;
    for (simdjson::dom::element element : array) {
        std::string_view value;
        // One element that is not a text, such as the 1 in ["A",1], rejects the whole list; []
        // passes and gives no values.
        if (element.get_string().get(value) != simdjson::SUCCESS) {
            throw UsageError("--where one-of takes a JSON array of texts, not '" + text + "'");
        }
        values.emplace_back(value);
    }
    return values;
}
}  // namespace

// Names are compared exactly, case included, and the first of several equal headers wins. A header
// that is itself a number, such as "2024", cannot be reached by name, since the text is taken as
// index 2024. The index may be negative or past the last column; callers must allow for that.
std::int64_t resolveColumnArgument(const TabularDataset& dataset, const std::string& text, const std::string& option) {
    if (const std::optional<std::int64_t> index = wholeNumber(text)) return *index;
    for (std::size_t i = 0; i < dataset.headers.size(); ++i) {
        if (dataset.headers[i] == text) return static_cast<std::int64_t>(i);
    }
    throw UsageError(option + ": no column named '" + text + "'");
}

// Cuts the text at single spaces from the left. For "unit price" between 5 <10, with the quotes
// typed, the closing quote is at 11 and at becomes 12; the operator is between and the value is 5
// <10, which splits into 5 and <10. The < stays in upperValue.
ColumnFilter parseWhereArgument(const TabularDataset& dataset, const std::string& text) {
    // Only builds the error; each use has to throw it.
    const auto malformed = [&](const std::string& why) { return UsageError("--where '" + text + "': " + why); };
    std::string columnText;
    std::size_t at = 0;
    // Quotes let a column name contain spaces. There is no escape, so the next quote ends the
    // name.
    if (!text.empty() && text[0] == '"') {
        const std::size_t close = text.find('"', 1);
        if (close == std::string::npos) throw malformed("the column's closing quote is missing");
        columnText = text.substr(1, close - 1);
        at = close + 1;
    } else {
        // Without a space find gives npos; the clamp to the text's size makes the check below
        // reject it.
        at = std::min(text.find(' '), text.size());
        columnText = text.substr(0, at);
    }
    if (at >= text.size() || text[at] != ' ') throw malformed("expected COLUMN OP VALUE");
    const std::size_t opStart = at + 1;
    const std::size_t opEnd = std::min(text.find(' ', opStart), text.size());
    const std::optional<FilterOperator> op = filterOperatorFromToken(text.substr(opStart, opEnd - opStart));
    if (!op) throw malformed("unknown operator '" + text.substr(opStart, opEnd - opStart) + "'");

    ColumnFilter filter;
    filter.column = resolveColumnArgument(dataset, columnText, "--where");
    filter.op = *op;
    // A space after the operator counts as a value, even an empty one: "city equals " compares
    // with the empty text, while "city equals" is missing its value.
    const bool hasValue = opEnd < text.size();
    const std::string value = hasValue ? text.substr(opEnd + 1) : std::string();
    if (filterOperatorTakesNoValue(*op)) {
        if (hasValue) throw malformed("this operator takes no value");
    } else if (!hasValue) {
        throw malformed("a value is missing");
    } else if (*op == FilterOperator::oneOf) {
        filter.values = jsonTexts(value);
    } else if (filterOperatorTakesRange(*op)) {
        // Exactly one space is allowed, so "1 2 3" is refused here.
        const std::size_t space = value.find(' ');
        if (space == std::string::npos || value.find(' ', space + 1) != std::string::npos) {
            throw malformed(std::string(filterOperatorToken(*op)) + " takes LOW HIGH");
        }
        filter.value = value.substr(0, space);
        filter.upperValue = value.substr(space + 1);
    } else {
        filter.value = value;
    }
    const auto position = static_cast<std::size_t>(filter.column);
    // An index outside the dataset is checked as a text column, which keeps the lookup inside
    // columnTypes. The sign is tested first because -1 cast to size_t is a huge number.
    const ColumnType type = filter.column >= 0 && position < dataset.columnTypes.size() ? dataset.columnTypes[position]
                                                                                        : ColumnType::string;
    if (const std::optional<std::string> problem = columnFilterProblem(filter, type)) throw malformed(*problem);
    return filter;
}

std::vector<ColumnFilter> whereFilters(const TabularDataset& dataset, const CommandLine& commandLine) {
    std::vector<ColumnFilter> filters;
    for (const std::string& text : commandLine.values("--where")) filters.push_back(parseWhereArgument(dataset, text));
    return filters;
}

std::vector<SortKey> sortKeys(const TabularDataset& dataset, const CommandLine& commandLine) {
    std::vector<SortKey> keys;
    for (const std::string& text : commandLine.values("--sort")) {
        SortKey key;
        std::optional<bool> direction;
        std::string column = text;
        // The last colon counts, so "a:b:desc" sorts column a:b downwards.
        const std::size_t colon = text.rfind(':');
        const bool wholeIsName =
            std::find(dataset.headers.begin(), dataset.headers.end(), text) != dataset.headers.end();
        // A header that is literally "size:desc" wins over reading desc as a direction. Any other
        // suffix stays part of the name.
        if (colon != std::string::npos && !wholeIsName) {
            const std::string suffix = text.substr(colon + 1);
            if (suffix == "desc" || suffix == "asc") {
                direction = suffix == "asc";
                column = text.substr(0, colon);
            }
        }
        key.column = resolveColumnArgument(dataset, column, "--sort");
        // keys is empty only for the first --sort, so with --sort 2 --sort 5 --descending column 2
        // falls and column 5 rises. A written direction wins: 2:asc stays ascending.
        key.ascending = direction.value_or(!(keys.empty() && commandLine.hasFlag("--descending")));
        keys.push_back(key);
    }
    return keys;
}

// An empty result can only mean that the option is absent, as a given text yields at least one
// column or throws; callers rely on this to mean all columns. Order and repeats are kept, so
// "2,0,2" gives three entries. A header containing a comma has to be given by its index.
std::vector<std::int64_t> chosenColumns(const TabularDataset& dataset, const CommandLine& commandLine) {
    std::vector<std::int64_t> columns;
    const std::optional<std::string> text = commandLine.value("--columns");
    if (!text) return columns;
    std::size_t start = 0;
    while (true) {
        // The last piece ends at the text's size, which also ends the loop. After a trailing
        // comma, as in "A,", the empty rest is still looked up as a name.
        const std::size_t comma = std::min(text->find(',', start), text->size());
        const std::int64_t column = resolveColumnArgument(dataset, text->substr(start, comma - start), "--columns");
        if (column < 0 || column >= dataset.columnCount()) {
            throw UsageError("--columns: no column " + std::to_string(column));
        }
        columns.push_back(column);
        if (comma == text->size()) break;
        start = comma + 1;
    }
    return columns;
}
