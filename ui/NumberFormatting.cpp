/*
 * Turns numbers into display text, with C formatting for values and shares and the user's locale
 * for counts.
 */
#include "ui/NumberFormatting.h"

#include <QLocale>
#include <cmath>

namespace NumberFormatting {
QString formatNumber(double value) {
    // 3.0 gives "3", 2.5 gives "2.50" and 1e12 gives "1000000000000.00".
    const bool whole = std::isfinite(value) && std::fabs(value) < 1e12 && value == std::trunc(value);
    return QString::asprintf(whole ? "%.0f" : "%.2f", value);
}

QString formatCount(std::int64_t count) { return QLocale().toString(static_cast<qint64>(count)); }

// `format` must hold exactly one conversion, and one that takes a double.
QString formatShare(const char* format, double percentage) { return QString::asprintf(format, percentage); }
}  // namespace NumberFormatting
