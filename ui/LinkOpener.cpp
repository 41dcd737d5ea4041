// Opening web links with a visible answer when no browser takes them.
#include "ui/LinkOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include "ui/Localization.h"

namespace LinkOpener {
namespace {
void showAddress(const QUrl& url, QWidget* parent) {
    // The active window can be null as well; the message then has no parent and blocks the whole
    // application instead of one window.
    if (!parent) parent = QApplication::activeWindow();
    auto* message = new QMessageBox(QMessageBox::Information, Localization::text("link.no_browser_title"),
                                    Localization::text("link.no_browser"), QMessageBox::Ok, parent);
    message->setObjectName(QStringLiteral("noBrowserMessage"));
    message->setInformativeText(url.toString());
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // open() returns at once, so the message outlives this function and has to delete itself when
    // closed.
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    message->open();
}
}  // namespace

bool hasBrowserFor(const QString& scheme) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A BROWSER variable that is set counts as an answer, whatever the scheme, and no process is
    // started.
    if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) return true;  // no way to ask: opening decides
    QProcess process;
    process.start(query,
                  {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    // The caller is blocked for up to 3 seconds here. A process that does not start or finish in
    // time counts as "cannot tell", so the result is true. After the kill, the short wait lets the
    // process end before its QProcess is destroyed.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return true;
    }
    // Only an empty answer means that no program is set up; a name such as "browser.desktop" gives
    // true.
    return !process.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(scheme);
    return true;
#endif
}

bool open(const QUrl& url, QWidget* parent) {
    // The check comes first because openUrl() can report success once a launcher has started, even
    // if that finds no browser. When the check fails, openUrl() is not called at all.
    if (hasBrowserFor(url.scheme()) && QDesktopServices::openUrl(url)) return true;
    showAddress(url, parent);
    return false;
}

}  // namespace LinkOpener
