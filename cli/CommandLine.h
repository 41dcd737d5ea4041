// The parsed command line of one gridwren-cli command, and the helpers every command shares:
// loading a FILE like the window, computing the displayed rows, writing JSON, reporting errors.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RowSelection.h"
#include "engine/core/TabularDataset.h"
#include "engine/formats/LoadOptions.h"

// Thrown for bad usage; main prints the usage and exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CommandLine {
public:
    // Splits `arguments` (after the command name). Options named in `valueOptions` take the next
    // argument as their value, whatever it looks like; `flagOptions` take none. Unknown options
    // are a UsageError. A negative number such as -1 is a positional argument, not an option, and
    // "--" ends the options: every later argument is positional.
    CommandLine(const std::vector<std::string>& arguments, const std::set<std::string>& valueOptions,
                const std::set<std::string>& flagOptions);

    const std::vector<std::string>& positional() const { return positional_; }
    // The positional argument at `index`; a UsageError when it is missing.
    const std::string& requirePositional(std::size_t index, std::string_view name) const;
    void requirePositionalCount(std::size_t count) const;

    bool hasFlag(const std::string& name) const { return flags_.count(name) != 0; }
    // The option's value; the last one when it is given more than once.
    std::optional<std::string> value(const std::string& name) const;
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> values(const std::string& name) const;
    // The option's value as a signed integer; a UsageError when it is not one.
    std::optional<std::int64_t> integerValue(const std::string& name) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::vector<std::string>> values_;
    std::set<std::string> flags_;
};

// Parses a signed decimal integer argument; a UsageError naming `what` when it is not one.
std::int64_t parseIntegerArgument(const std::string& text, std::string_view what);

// The row-selection options shared by rows, count, stats and export.
extern const std::set<std::string> kSelectionValueOptions;  // --search, --sort, --where
extern const std::set<std::string> kSelectionFlagOptions;   // --regex, --case-sensitive, --descending
// The displayed rows as the window computes them: --where filters and the search, then the sort
// by every --sort key. With `leading`, only that many first rows are needed: a one-key sort then
// keeps the first rows alone instead of ordering them all, and may return only those.
RowIndices selectDisplayedRows(const TabularDataset& dataset, const CommandLine& commandLine,
                               std::optional<std::size_t> leading = std::nullopt);
// The same rows as a selection: without --search, --where and --sort, every row in file order as a range,
// with no list built.
RowSelection displayedRowSelection(const TabularDataset& dataset, const CommandLine& commandLine,
                                   std::optional<std::size_t> leading = std::nullopt);

// The reading options (--encoding, --delimiter, --quotes, --skip, --comment, --member,
// --json-key; the flag --no-header) added to a command's own.
std::set<std::string> withReadingValueOptions(std::set<std::string> valueOptions);
std::set<std::string> withReadingFlagOptions(std::set<std::string> flagOptions);
// The reading choices the command line makes; a UsageError for a value out of their range.
LoadOptions readingOptions(const CommandLine& commandLine);

// Loads FILE ("-": standard input) exactly as the window does, with the command line's reading
// options; errors propagate with their user-facing text.
DatasetPtr loadDatasetArgument(const std::string& path, const CommandLine& commandLine);

// ---- JSON output ----
// Texts are written as valid UTF-8: invalid bytes become U+FFFD.
std::string jsonString(std::string_view text);
std::string jsonNumber(double value);  // shortest text that reads back to the same double; null if not finite
std::string jsonInteger(std::int64_t value);
std::string jsonStringArray(const std::vector<std::string>& texts);
template <typename T>
std::string jsonOptionalNumber(const std::optional<T>& value) {
    return value ? jsonNumber(static_cast<double>(*value)) : std::string("null");
}
// Writes `document` and one line feed to standard output; throws SystemError when it cannot.
void printLine(const std::string& document);
