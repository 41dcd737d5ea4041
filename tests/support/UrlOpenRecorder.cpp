// Registering and removing the URL handlers.
#include "support/UrlOpenRecorder.h"

#include <QDesktopServices>

UrlOpenRecorder::UrlOpenRecorder(QStringList schemes) : schemes_(std::move(schemes)) {
    // The slot is found by its name at run time, so renaming open() must change this string too.
    for (const QString& scheme : schemes_) QDesktopServices::setUrlHandler(scheme, this, "open");
    if (qEnvironmentVariableIsSet("BROWSER")) savedBrowser_ = qgetenv("BROWSER");
    qputenv("BROWSER", "url-open-recorder");
}

UrlOpenRecorder::~UrlOpenRecorder() {
    // Without this, QDesktopServices would keep a handler pointing at a destroyed object.
    for (const QString& scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
    if (savedBrowser_) {
        qputenv("BROWSER", *savedBrowser_);
    } else {
        qunsetenv("BROWSER");
    }
}
