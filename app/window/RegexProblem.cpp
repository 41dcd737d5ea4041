// Compiles the pattern with ICU once, only to read its error.
#include "app/window/RegexProblem.h"

#include <unicode/uregex.h>
#include <unicode/utypes.h>

namespace RegexProblem {

QString describe(const QString& pattern) {
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    URegularExpression* compiled =
        uregex_open(reinterpret_cast<const UChar*>(pattern.utf16()), static_cast<int32_t>(pattern.size()),
                    UREGEX_CASE_INSENSITIVE, &where, &status);
    uregex_close(compiled);
    if (U_SUCCESS(status)) return {};
    // ICU names its reasons like U_REGEX_MISSING_CLOSE_BRACKET: shown as "missing close bracket".
    QString reason = QString::fromLatin1(u_errorName(status));
    for (const char* prefix : {"U_REGEX_", "U_"}) {
        if (reason.startsWith(QLatin1String(prefix))) {
            reason.remove(0, static_cast<qsizetype>(qstrlen(prefix)));
            break;
        }
    }
    reason = reason.toLower().replace(u'_', u' ');
    if (where.offset >= 0 && where.offset <= pattern.size()) {
        return QStringLiteral("Invalid regular expression: %1 (at character %2)").arg(reason).arg(where.offset);
    }
    return QStringLiteral("Invalid regular expression: %1").arg(reason);
}

}  // namespace RegexProblem
