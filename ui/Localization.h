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
}  // namespace Localization
