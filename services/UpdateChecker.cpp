// The release-feed check: the daily gate, the fetch, the decision and the three alerts.
#include "services/UpdateChecker.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include "services/ServiceNetwork.h"
#include "services/SystemFacts.h"
#include "ui/LinkOpener.h"

UpdateChecker::Environment UpdateChecker::Environment::standard() {
    Environment environment;
    // Milliseconds become seconds with the fraction kept: 1500 ms is 1.5.
    environment.now = [] { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
    environment.settings = std::make_shared<QSettings>();
    environment.currentVersion = SystemFacts::shortVersion();
    environment.currentBuild = SystemFacts::buildNumber();
    return environment;
}

UpdateChecker& UpdateChecker::shared() {
    // The application object is the parent, so it must exist before the first call, and it deletes
    // the checker along with its other children.
    static UpdateChecker* instance = new UpdateChecker(Environment::standard(), QCoreApplication::instance());
    return *instance;
}

UpdateChecker::UpdateChecker(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), session_(ServiceNetwork::createSession(this)) {}

// The alert's parent is the window that was active, not the checker, so it would not go away with
// the checker by itself.
UpdateChecker::~UpdateChecker() {
    if (alert_) alert_->deleteLater();
}

ServiceAddress UpdateChecker::appcastURL() { return ServiceSettings::endpoint(QStringLiteral("/appcast.json")); }

void UpdateChecker::checkSilentlyIfNeeded() {
    const double now = environment_.now();
    const double last = environment_.settings->value(QString::fromLatin1(lastCheckSettingKey), 0.0).toDouble();
    // A stored 0 means that no fetch has succeeded yet, so the check goes ahead. With a last check
    // at 1,000,000, a start at 1,086,399 returns here (86,399 s have passed) and one at 1,086,400
    // goes on.
    if (last > 0 && now - last < silentCheckIntervalSeconds) return;
    // Runs from the event loop, after the caller has returned. With this object as the context,
    // the call is dropped if the checker is destroyed first.
    QTimer::singleShot(0, this, [this] { performCheck(false); });
}

void UpdateChecker::checkForUpdatesManually() {
    QTimer::singleShot(0, this, [this] { performCheck(true); });
}

void UpdateChecker::performCheck(bool userInitiated) {
    // A running check absorbs the request, even a manual one.
    if (isChecking_) return;
    // Stays set until finishCheck clears it. Every path from here must end there, directly or
    // through an alert that closes; a path that did not would make all later requests return at
    // the test above.
    isChecking_ = true;
    const ServiceAddress address = appcastURL();
    if (!address.isUsable()) {
        // Nothing is fetched from an address the settings refused.
        if (!userInitiated) return finishCheck();
        // Turns the reason into a sentence, so "bad base" becomes "Bad base.". Appending the full
        // stop first also guarantees that text[0] exists when the reason is empty.
        QString text = address.error + u'.';
        text[0] = text[0].toUpper();
        return presentErrorAlert(text);
    }
    fetchAppcast([this, userInitiated, host = address.url.host()](std::optional<AppcastRelease> release) {
        if (!release) {
            if (!userInitiated) return finishCheck();
            return presentErrorAlert(QStringLiteral("Could not reach %1 right now. Please check your internet "
                                                    "connection and try again.")
                                         .arg(host));
        }
        // Stored only once a release has been read, so a failed fetch leaves the daily gate open
        // and the next silent check tries again. A successful manual check moves the time too, and
        // so postpones the next silent one.
        environment_.settings->setValue(QString::fromLatin1(lastCheckSettingKey), environment_.now());
        environment_.settings->sync();
        decide(*release, userInitiated);
    });
}

void UpdateChecker::fetchAppcast(std::function<void(std::optional<AppcastRelease>)> done) {
    QNetworkRequest request = ServiceNetwork::request(appcastURL().url, environment_.fetchTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A feed may move, but only to an address the services may talk to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = session_->get(request);
    // Under this policy the request waits at each redirect until redirectAllowed is emitted.
    // Aborting still makes the reply emit finished, so the handler below runs and the check can
    // end.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (ServiceSettings::isTrustedWebAddress(target)) {
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        // Deletion waits for the event loop, so the reply can still be read in the rest of this
        // handler.
        reply->deleteLater();
        const ServiceNetwork::ReplyOutcome outcome = ServiceNetwork::outcome(reply);
        // No HTTP status at all, as when the host cannot be reached, and an unsuccessful status
        // both give none, which performCheck reports or passes over in the same way.
        if (!outcome.httpStatus || !ServiceNetwork::isSuccess(*outcome.httpStatus)) return done(std::nullopt);
        done(AppcastRelease::decode(reply->readAll()));
    });
}

void UpdateChecker::decide(const AppcastRelease& release, bool userInitiated) {
    // The version decides first and the build number only breaks a tie: with 1.0.0 build 41
    // running, a feed of 1.0.0 build 42 is newer, while 1.0.0 without a build is not.
    const int comparison = compareSemanticVersion(release.version, environment_.currentVersion);
    const bool outdated =
        comparison > 0 || (comparison == 0 && release.build && *release.build > environment_.currentBuild);
    if (outdated) return presentUpdateAvailableAlert(release);
    if (userInitiated) return presentUpToDateAlert();
    finishCheck();
}

void UpdateChecker::presentUpdateAvailableAlert(const AppcastRelease& release) {
    const QString notes = release.releaseNotes.value_or(QString()).trimmed();
    // Both values go into one arg call, which substitutes them in a single pass, so a "%1" inside
    // the feed's notes is not taken for a placeholder.
    const QString text =
        notes.isEmpty()
            ? QStringLiteral("A newer version of Gridwren (v%1) is available. You are currently on v%2.")
                  .arg(release.version, environment_.currentVersion)
            : QStringLiteral("You are currently on v%1.\n\nWhat's new:\n%2").arg(environment_.currentVersion, notes);
    // Copied because the button is pressed long after this call, when the release it refers to may
    // be gone.
    const QString link = release.dmgUrl;
    presentAlert(false, QStringLiteral("Gridwren v%1 is Available").arg(release.version), text,
                 QStringLiteral("Download Update"), QStringLiteral("Later"), [link] {
                     // The feed is remote input: open only a web address, never a file or a custom handler.
                     const QUrl url(link, QUrl::StrictMode);
                     if (ServiceSettings::isTrustedWebAddress(url)) LinkOpener::open(url, nullptr);
                 });
}

void UpdateChecker::presentUpToDateAlert() {
    presentAlert(
        false, QStringLiteral("You're Up to Date"),
        QStringLiteral("Gridwren v%1 is currently the newest version available.").arg(environment_.currentVersion),
        QStringLiteral("OK"), QString(), nullptr);
}

void UpdateChecker::presentErrorAlert(const QString& informativeText) {
    presentAlert(true, QStringLiteral("Unable to Check for Updates"), informativeText, QStringLiteral("OK"), QString(),
                 nullptr);
}

void UpdateChecker::presentAlert(bool warning, const QString& title, const QString& text, const QString& acceptTitle,
                                 const QString& rejectTitle, std::function<void()> onAccept) {
    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setIcon(warning ? QMessageBox::Warning : QMessageBox::Information);
    box->setWindowTitle(title);
    // Titles and notes come from the feed: shown as plain text, never interpreted as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(text);
    // The label is found by the object name Qt gives it internally. If the name is not found, the
    // alert still works and merely lacks the bold title.
    if (auto* titleLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = titleLabel->font();
        bold.setBold(true);
        titleLabel->setFont(bold);
    }
    // This label exists only after setInformativeText, so the lookup has to follow that call.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        informative->setMinimumWidth(320);  // keeps the sentences from wrapping into a narrow column
    }
    QPushButton* accept = box->addButton(acceptTitle, QMessageBox::AcceptRole);
    if (!rejectTitle.isEmpty()) box->addButton(rejectTitle, QMessageBox::RejectRole);
    box->setDefaultButton(accept);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The handler runs however the box is closed, which is what ends the check. The accept action
    // runs only for the accept button, and is skipped when the caller passed none.
    connect(box, &QMessageBox::finished, this, [this, box, accept, onAccept = std::move(onAccept)] {
        if (onAccept && box->clickedButton() == accept) onAccept();
        finishCheck();
    });
    alert_ = box;
    // show returns at once, unlike exec; the modality blocks the other windows while the event
    // loop keeps running.
    box->show();
    emit alertPresented(box);
}

void UpdateChecker::finishCheck() {
    // Cleared before the signal, so that a slot connected to checkFinished already sees
    // isChecking() return false.
    isChecking_ = false;
    emit checkFinished();
}
