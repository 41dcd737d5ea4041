// NumberFormatting: the texts the inspector shows for numbers, counts and shares.
#pragma once

#include <QString>
#include <cstdint>

namespace NumberFormatting {
// A whole number below 1e12 in magnitude as "%.0f"; anything else (fractions, huge values,
// NaN) as "%.2f". C formatting: '.' as the decimal point, no grouping.
QString formatNumber(double value);
// A count with the user's locale grouping, e.g. "1,234" in English.
QString formatCount(std::int64_t count);
// A share in percent with one decimal through the printf format `format`, e.g. "%.1f%%".
QString formatShare(const char* format, double percentage);
}  // namespace NumberFormatting
