// The platform's words for the more-tools entry.
#include "ui/PlatformTexts.h"

#include "ui/Localization.h"

namespace PlatformTexts {

#ifdef Q_OS_MACOS
// On macOS these are literals, so they bypass the Localization table and read the same in every
// language.
QString moreToolsMenuTitle() { return QStringLiteral("More Free Mac Tools…"); }
QString moreToolsTitle() { return QStringLiteral("More Free Mac Tools by Halvane"); }
QString moreToolsTagline() {
    return QStringLiteral("Fast, native, privacy-first macOS utilities built with the same craft as Gridwren.");
}
#else
// Each call asks Localization again; nothing is kept here, so the text is whatever the table
// answers at that moment.
QString moreToolsMenuTitle() { return Localization::text("more_tools.menu"); }
QString moreToolsTitle() { return Localization::text("more_tools.title"); }
QString moreToolsTagline() { return Localization::text("more_tools.tagline"); }
#endif

}  // namespace PlatformTexts
