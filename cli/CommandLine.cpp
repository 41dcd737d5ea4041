// Argument splitting, shared row selection and JSON text helpers of gridwren-cli.
#include "cli/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/TabularEngineError.h"
#include "engine/core/Utf8.h"
#include "engine/formats/json/JsonWriter.h"
#include "engine/formats/TabularEngine.h"
#include "cli/SelectionOptions.h"
#include "engine/operations/ColumnFiltering.h"
#include "engine/operations/FirstSortedRows.h"
#include "engine/operations/MultiKeySorting.h"

namespace {
// Needs a digit or a point right after the minus, so "-5" and "-.5" count as numbers while "-x"
// and "--5" do not. Only the second character is looked at: "-5abc" also passes as a positional
// argument, and it is parseIntegerArgument that refuses it if an integer is wanted there.
bool looksLikeNegativeNumber(const std::string& text) {
    return text.size() >= 2 && text[0] == '-' && ((text[1] >= '0' && text[1] <= '9') || text[1] == '.');
}
}  // namespace

// One pass from left to right puts each argument into positional_, values_ or flags_. The order of
// the tests matters: the end marker comes first, then whatever counts as positional, and only then
// the option names.
CommandLine::CommandLine(const std::vector<std::string>& arguments, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flagOptions) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (optionsEnded || argument.size() < 2 || argument[0] != '-' || looksLikeNegativeNumber(argument)) {
            // A lone "-" also lands here, being shorter than two characters, so it can stand for
            // standard input as a FILE.
            positional_.push_back(argument);
        } else if (valueOptions.count(argument)) {
            if (i + 1 >= arguments.size()) throw UsageError("missing value for " + argument);
            // Stepping `i` here consumes the value, so the loop never examines it as an option:
            // "--search --regex" searches for the text "--regex" and sets no flag.
            values_[argument].push_back(arguments[++i]);
        } else if (flagOptions.count(argument)) {
            flags_.insert(argument);
        } else {
            throw UsageError("unknown option " + argument);
        }
    }
}

// The reference points into positional_, so it is valid only while this CommandLine lives.
const std::string& CommandLine::requirePositional(std::size_t index, std::string_view name) const {
    if (index >= positional_.size()) throw UsageError("missing " + std::string(name));
    return positional_[index];
}

void CommandLine::requirePositionalCount(std::size_t count) const {
    // With too many arguments, positional_[count] is the first surplus one, and the message names
    // it.
    if (positional_.size() > count) throw UsageError("unexpected argument " + positional_[count]);
    if (positional_.size() < count) throw UsageError("missing argument");
}

std::optional<std::string> CommandLine::value(const std::string& name) const {
    auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    // An entry in values_ is created only together with its first value, so the list found here is
    // never empty.
    return found->second.back();
}

std::vector<std::string> CommandLine::values(const std::string& name) const {
    auto found = values_.find(name);
    return found == values_.end() ? std::vector<std::string>() : found->second;
}

std::optional<std::int64_t> CommandLine::integerValue(const std::string& name) const {
    std::optional<std::string> text = value(name);
    if (!text) return std::nullopt;
    return parseIntegerArgument(*text, name);
}

std::int64_t parseIntegerArgument(const std::string& text, std::string_view what) {
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that does not fit, so "12x" gives no error but
    // leaves `end` before the x; the second test refuses it. Empty text, a leading "+" or space
    // and a number beyond 64 bits are reported through `error`.
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError(std::string(what) + " must be an integer, not '" + text + "'");
    }
    return number;
}

const std::set<std::string> kSelectionValueOptions = {"--search", "--sort", "--where"};
const std::set<std::string> kSelectionFlagOptions = {"--regex", "--case-sensitive", "--descending"};

RowIndices selectDisplayedRows(const TabularDataset& dataset, const CommandLine& commandLine,
                               std::optional<std::size_t> leading) {
    RowFilterQuery query;
    query.search = commandLine.value("--search").value_or("");
    query.isRegex = commandLine.hasFlag("--regex");
    query.caseSensitive = commandLine.hasFlag("--case-sensitive");
    // Filters and sort keys are both resolved before any row is filtered, so a refused one ends
    // the command before that work starts.
    query.filters = whereFilters(dataset, commandLine);
    const std::vector<SortKey> keys = sortKeys(dataset, commandLine);
    RowIndices rows = reportingMemoryShortage("filter the rows", [&] { return filterDisplayedRows(dataset, query); });
    // `leading` shortens only a one-key sort. With several keys, or with none, the full list comes
    // back, so a caller that wants 10 rows must still cut the result itself.
    if (keys.size() == 1 && leading) {
        rows = reportingMemoryShortage("sort the rows", [&] {
            return firstSortedRowIndices(dataset, rows, keys.front().column, keys.front().ascending, *leading);
        });
    } else if (!keys.empty()) {
        rows = reportingMemoryShortage("sort the rows", [&] { return sortedRowIndicesByKeys(dataset, rows, keys); });
    }
    return rows;
}

RowSelection displayedRowSelection(const TabularDataset& dataset, const CommandLine& commandLine,
                                   std::optional<std::size_t> leading) {
    // An empty --search counts as no search, but --where and --sort count as soon as they are
    // given, even with empty text.
    if (commandLine.value("--search").value_or("").empty() && commandLine.values("--where").empty() &&
        commandLine.values("--sort").empty()) {
        return RowSelection::allRows(dataset.rowCount());
    }
    return RowSelection(selectDisplayedRows(dataset, commandLine, leading));
}

std::set<std::string> withReadingValueOptions(std::set<std::string> valueOptions) {
    // The set was passed by value, so shared constants such as kSelectionValueOptions stay as they
    // are.
    valueOptions.insert({"--encoding", "--delimiter", "--quotes", "--skip", "--comment", "--member", "--json-key"});
    return valueOptions;
}

std::set<std::string> withReadingFlagOptions(std::set<std::string> flagOptions) {
    flagOptions.insert("--no-header");
    return flagOptions;
}

LoadOptions readingOptions(const CommandLine& commandLine) {
    LoadOptions options;
    options.encoding = commandLine.value("--encoding").value_or("");
    if (std::optional<std::string> delimiter = commandLine.value("--delimiter")) {
        // The second spelling is a backslash followed by the letter t, as it arrives when the
        // shell does not expand it. A real tab character passes through the one-character branch
        // below.
        if (*delimiter == "tab" || *delimiter == "\\t") {
            options.delimiter = '\t';
        } else if (delimiter->size() == 1 && (*delimiter)[0] != '"' && (*delimiter)[0] != '\n' &&
                   (*delimiter)[0] != '\r') {
            // size() counts bytes, so a character that takes several bytes in UTF-8, such as "é",
            // is refused. The quote and the line-end characters are refused too, since they
            // already have a role in delimited text.
            options.delimiter = (*delimiter)[0];
        } else {
            throw UsageError("--delimiter takes one character or 'tab', not '" + *delimiter + "'");
        }
    }
    if (std::optional<std::string> quotes = commandLine.value("--quotes")) {
        if (*quotes == "auto") {
            options.quotes = QuoteMode::automatic;
        } else if (*quotes == "standard") {
            options.quotes = QuoteMode::standard;
        } else if (*quotes == "none") {
            options.quotes = QuoteMode::none;
        } else {
            throw UsageError("--quotes takes auto, standard or none, not '" + *quotes + "'");
        }
    }
    options.noHeader = commandLine.hasFlag("--no-header");
    if (std::optional<std::int64_t> skip = commandLine.integerValue("--skip")) {
        // Must come before the cast, which would turn -1 into 18446744073709551615 lines to skip.
        if (*skip < 0) throw UsageError("--skip must not be negative");
        options.skipLines = static_cast<std::uint64_t>(*skip);
    }
    options.commentPrefix = commandLine.value("--comment").value_or("");
    options.member = commandLine.value("--member").value_or("");
    options.jsonKey = commandLine.value("--json-key").value_or("");
    return options;
}

DatasetPtr loadDatasetArgument(const std::string& path, const CommandLine& commandLine) {
    return TabularEngine::loadFile(path, readingOptions(commandLine));
}

namespace {
// Appends `text` as a JSON string; invalid UTF-8 (a SQL blob, a file name) becomes U+FFFD.
void appendJsonString(std::string& out, std::string_view text) {
    if (Utf8::isValid(text)) {
        JsonWriter::appendString(out, text);
    } else {
        JsonWriter::appendString(out, Utf8::repaired(text));
    }
}
}  // namespace

std::string jsonString(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

std::string jsonNumber(double value) {
    // JSON has no form for infinity or NaN. The test also has to precede the integer cast below,
    // which is undefined for them.
    if (!std::isfinite(value)) return "null";
    // Whole numbers below 2^53 print as plain digits: 1000000.0 gives "1000000", where to_chars
    // would choose the shorter "1e+06". The bound also keeps the cast well within 64 bits.
    if (value == std::trunc(value) && std::fabs(value) < 9.007199254740992e15) {
        return std::to_string(static_cast<std::int64_t>(value));
    }
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : "null";
}

std::string jsonInteger(std::int64_t value) { return std::to_string(value); }

std::string jsonStringArray(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ',';
        appendJsonString(out, texts[i]);
    }
    out += ']';
    return out;
}

void printLine(const std::string& document) {
    // Writing by size keeps any zero bytes in the document. When the document is cut short, the
    // line feed is not tried, so errno still belongs to the write that failed.
    if (std::fwrite(document.data(), 1, document.size(), stdout) != document.size() ||
        std::fputc('\n', stdout) == EOF) {
        throw SystemError(errno);
    }
}
