// ColumnStats, ValueFrequency, HistogramBin: the profile of one column over a list of rows,
// computed by TabularDataset::computeColumnStats and shown by the column inspector.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ColumnType.h"

struct ValueFrequency {
    std::string id;                // equal to value; identifies the entry in lists
    std::string value;             // the cell text
    std::int64_t count = 0;        // cells whose text equals value
    double percentage = 0;         // count / nonNullCount × 100, 0 when nonNullCount is 0
    double percentageOfTotal = 0;  // count / totalRows × 100, 0 when totalRows is 0

    bool operator==(const ValueFrequency&) const = default;
};

struct HistogramBin {
    std::int64_t id = 0;             // bin number, 0-based, ascending bounds
    double lowerBound = 0;           // lower edge
    double upperBound = 0;           // upper edge; belongs to the bin only when isUpperInclusive
    std::int64_t count = 0;          // numbers in the bin
    double percentageOfNonNull = 0;  // count / nonNullCount × 100, 0 when nonNullCount is 0
    double percentageOfTotal = 0;    // count / totalRows × 100, 0 when totalRows is 0
    bool isUpperInclusive = false;   // true only for the last bin

    bool operator==(const HistogramBin&) const = default;
};

struct ColumnStats {
    std::int64_t columnIndex = 0;                  // the column asked for
    std::string columnName;                        // header name, or "Column N" outside the headers
    ColumnType detectedType = ColumnType::string;  // the column's inferred type
    std::int64_t totalRows = 0;                    // row indices examined
    std::int64_t nonNullCount = 0;                 // cells whose text is not empty
    std::int64_t nullCount = 0;                    // totalRows − nonNullCount
    double nullPercentage = 0;                     // nullCount / totalRows × 100, 0 when totalRows is 0
    std::int64_t uniqueCount = 0;                  // distinct non-empty texts
    std::optional<std::string> minString;          // smallest non-empty text in text order
    std::optional<std::string> maxString;          // largest non-empty text in text order
    std::optional<double> minNumeric;              // smallest number (numeric columns only)
    std::optional<double> maxNumeric;              // largest number
    std::optional<double> mean;                    // arithmetic mean, summed in cell order
    std::optional<double> median;                  // median of the numbers
    std::vector<ValueFrequency> topValues;         // at most five most frequent non-empty texts
    std::vector<HistogramBin> histogramBins;       // numeric histogram; empty without numbers
    bool hasLeadingZeros = false;                  // some value is a leading-zero number, or the type says so

    bool operator==(const ColumnStats&) const = default;
};
