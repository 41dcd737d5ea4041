// The one way to a user-visible text of the localisation table. Keys are looked up as Qt
// ID-based translations; a key without a text shows the key itself.
//
//     statusLabel->setText(Localization::format("status.columns", {QString::number(11)}));
#pragma once

#include <QString>
#include <QStringList>

namespace Localization {
// Installs the embedded English table into the running application. Call once after QApplication.
void install();
// The text of `key`, or the key itself when the table has none.
QString text(const char* key);
// The text of the format key `key` with %1, %2… replaced by `arguments` in order.
QString format(const char* key, const QStringList& arguments);
// Like format(), for a key whose text has plural forms: `count` picks the form ("1 row",
// "2 rows") and replaces %n (%Ln grouped for the locale) where the text holds it.
QString countFormat(const char* key, qint64 count, const QStringList& arguments = {});
}  // namespace Localization
