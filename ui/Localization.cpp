// Localisation look-up through qtTrId over the .qm table compiled from resources/i18n.
#include "ui/Localization.h"

#include <QCoreApplication>
#include <QTranslator>
#include <limits>

namespace Localization {

void install() {
    static QTranslator* translator = nullptr;
    if (translator) return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral(":/i18n/gridwren_en.qm"))) {
        QCoreApplication::installTranslator(translator);
    }
}

QString text(const char* key) { return qtTrId(key); }

namespace {
// %1, %2… of `pattern` replaced by `arguments`, in one pass, so that an argument holding "%2"
// is never substituted again.
QString substitute(const QString& pattern, const QStringList& arguments) {
    QString result;
    result.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const int number = pattern[i + 1].digitValue();
            if (number >= 1 && number <= arguments.size()) {
                result += arguments[number - 1];
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}
}  // namespace

QString format(const char* key, const QStringList& arguments) { return substitute(text(key), arguments); }

QString countFormat(const char* key, qint64 count, const QStringList& arguments) {
    // Qt takes the count as an int. Beyond that range the last six digits keep the plural
    // category in every language's rules (they look at the last digits only).
    const int formCount = count <= std::numeric_limits<int>::max() ? static_cast<int>(count)
                                                                   : static_cast<int>(count % 1000000 + 1000000);
    return substitute(qtTrId(key, formCount), arguments);
}

}  // namespace Localization
