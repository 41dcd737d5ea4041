// Localisation look-up through qtTrId over the .qm table compiled from resources/i18n.
#include "ui/Localization.h"

#include <QCoreApplication>
#include <QTranslator>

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

QString format(const char* key, const QStringList& arguments) {
    // One pass over the pattern, so that an argument holding "%2" is never substituted again.
    const QString pattern = text(key);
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

}  // namespace Localization
