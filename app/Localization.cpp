// Localisation look-up through qtTrId over the .qm table compiled from resources/i18n.
#include "app/Localization.h"

#include <QCoreApplication>
#include <QTranslator>

namespace Localization {

// Loads the translation table into the running application once and looks texts up by id. install
// needs the QCoreApplication to exist and belongs before the first look-up, since qtTrId returns
// the id itself when it finds no translation.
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
    QString result = text(key);
    // Each arg call fills the lowest-numbered place marker left, so the arguments go in by order.
    for (const QString& argument : arguments) result = result.arg(argument);
    return result;
}

}  // namespace Localization
