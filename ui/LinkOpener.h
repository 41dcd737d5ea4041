// LinkOpener: opens a web link in the user's browser, and says so when there is none. A desktop
// without a browser otherwise swallows the link silently (xdg-open starts, finds no program and
// ends), so the address is shown in a message the user can copy it from.
//
//     LinkOpener::open(QUrl("https://halvane.example/logwren"), this);
#pragma once

#include <QUrl>

class QWidget;

namespace LinkOpener {
// Hands `url` to the browser. When no browser is set up for its scheme, or the hand-over fails,
// shows a message beside `parent` (or the active window) with the address, selectable. Returns
// whether the link went to a browser.
bool open(const QUrl& url, QWidget* parent);
// Whether the desktop names a program for links of `scheme`: $BROWSER, or the default handler
// that xdg-mime reports. True where the system cannot tell (then opening decides).
bool hasBrowserFor(const QString& scheme);
}  // namespace LinkOpener
