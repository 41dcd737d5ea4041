// gridwren-cli stats FILE --column N [selection]
// Prints the statistics of column N over the displayed rows as one object with the field names
// of ColumnStats: {"columnIndex","columnName","detectedType","totalRows","nonNullCount",
// "nullCount","nullPercentage","uniqueCount","minString","maxString","minNumeric","maxNumeric",
// "mean","median","topValues":[{"value","count","percentage","percentageOfTotal"}],
// "histogramBins":[{"id","lowerBound","upperBound","count","percentageOfNonNull",
// "percentageOfTotal","isUpperInclusive"}],"hasLeadingZeros"}. Absent values print as null.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "engine/core/TabularEngineError.h"
#include "engine/operations/ColumnStatistics.h"

namespace {
// Computes the statistics of one column over the displayed rows and prints them as one JSON
// object. The command checks its options, loads the dataset, works out the row selection and hands
// that selection's indices to computeColumnStats; the rest turns the result into text. The helpers
// here write the parts that are optional or nested, and an absent value becomes null, so the same
// keys are printed for every column.
std::string jsonOptionalString(const std::optional<std::string>& text) {
    return text ? jsonString(*text) : std::string("null");
}

// Returns std::string, not a char pointer, so that a literal can be joined to it with +.
std::string jsonBool(bool value) { return value ? "true" : "false"; }

// Keeps the order it is given and prints [] for no values. Both percentages are passed on as
// computed, not worked out again from count.
std::string topValuesJson(const std::vector<ValueFrequency>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ValueFrequency& value = values[i];
        if (i) out += ',';
        out += "{\"value\":" + jsonString(value.value);
        out += ",\"count\":" + jsonInteger(value.count);
        out += ",\"percentage\":" + jsonNumber(value.percentage);
        out += ",\"percentageOfTotal\":" + jsonNumber(value.percentageOfTotal) + "}";
    }
    return out + "]";
}

// Bins are written in the order given, with a comma before each but the first. isUpperInclusive
// goes out with the bounds so that a reader can tell whether a value equal to upperBound belongs
// to the bin.
std::string histogramJson(const std::vector<HistogramBin>& bins) {
    std::string out = "[";
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const HistogramBin& bin = bins[i];
        if (i) out += ',';
        out += "{\"id\":" + jsonInteger(bin.id);
        out += ",\"lowerBound\":" + jsonNumber(bin.lowerBound);
        out += ",\"upperBound\":" + jsonNumber(bin.upperBound);
        out += ",\"count\":" + jsonInteger(bin.count);
        out += ",\"percentageOfNonNull\":" + jsonNumber(bin.percentageOfNonNull);
        out += ",\"percentageOfTotal\":" + jsonNumber(bin.percentageOfTotal);
        out += ",\"isUpperInclusive\":" + jsonBool(bin.isUpperInclusive) + "}";
    }
    return out + "]";
}
}  // namespace

int runStatsCommand(const CommandArguments& arguments) {
    std::set<std::string> valueOptions = kSelectionValueOptions;
    // Added to a copy, since the selection options are shared with the other row commands.
    valueOptions.insert("--column");
    CommandLine commandLine(arguments, withReadingValueOptions(valueOptions),
                            withReadingFlagOptions(kSelectionFlagOptions));
    commandLine.requirePositionalCount(1);
    // Taken as an integer only: header names are not looked up here, unlike in --columns.
    const std::optional<std::int64_t> column = commandLine.integerValue("--column");
    // Tests whether the option is present, not its value, so column 0 is accepted. This comes
    // before the load, so a forgotten option does not cost the reading of a large file.
    if (!column) throw UsageError("missing --column N");

    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0], commandLine);
    // The selection decides which rows are counted, so a --where or --search changes the totals
    // and percentages as well as the values.
    const RowSelection rows = displayedRowSelection(*dataset, commandLine);
    // The lambda's result is handed back through the wrapper. It borrows dataset and rows by
    // reference, which both outlive the call.
    const ColumnStats stats = reportingMemoryShortage(
        "compute the column statistics", [&] { return computeColumnStats(*dataset, *column, rows.indices()); });

    std::string out = "{\"columnIndex\":" + jsonInteger(stats.columnIndex);
    out += ",\"columnName\":" + jsonString(stats.columnName);
    out += ",\"detectedType\":" + jsonString(textValue(stats.detectedType));
    out += ",\"totalRows\":" + jsonInteger(stats.totalRows);
    out += ",\"nonNullCount\":" + jsonInteger(stats.nonNullCount);
    out += ",\"nullCount\":" + jsonInteger(stats.nullCount);
    out += ",\"nullPercentage\":" + jsonNumber(stats.nullPercentage);
    out += ",\"uniqueCount\":" + jsonInteger(stats.uniqueCount);
    // Null and "" differ here: null means there is no smallest text, "" that the smallest text is
    // empty.
    out += ",\"minString\":" + jsonOptionalString(stats.minString);
    out += ",\"maxString\":" + jsonOptionalString(stats.maxString);
    // These four are optional numbers and print null when absent, so a reader must not take a
    // missing mean for 0.
    out += ",\"minNumeric\":" + jsonOptionalNumber(stats.minNumeric);
    out += ",\"maxNumeric\":" + jsonOptionalNumber(stats.maxNumeric);
    out += ",\"mean\":" + jsonOptionalNumber(stats.mean);
    out += ",\"median\":" + jsonOptionalNumber(stats.median);
    out += ",\"topValues\":" + topValuesJson(stats.topValues);
    out += ",\"histogramBins\":" + histogramJson(stats.histogramBins);
    out += ",\"hasLeadingZeros\":" + jsonBool(stats.hasLeadingZeros) + "}";
    // Printed only when complete, so an error during the computation leaves no half-written
    // object.
    printLine(out);
    return 0;
}
