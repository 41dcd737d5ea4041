// Texts that name the platform: the more-tools entry says "Mac" and "macOS" only in macOS builds;
// elsewhere it speaks of desktop tools, from the localisation table.
//
//     action->setText(PlatformTexts::moreToolsMenuTitle());   // "More Free Tools…" on Linux
#pragma once

#include <QString>

namespace PlatformTexts {
// The menu item that opens the more-tools sheet.
QString moreToolsMenuTitle();
// The more-tools sheet's title, also the welcome screen's link to it.
QString moreToolsTitle();
// The line under that title.
QString moreToolsTagline();
}  // namespace PlatformTexts
