// The update checker against a real release feed on 127.0.0.1, with an injected clock, its own
// settings file and a chosen running version: the daily gate, the version decisions, the three
// alerts as the user sees them, failures, overlapping requests and the download link rule.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "QtPrinters.h"
#include "services/UpdateChecker.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/UrlOpenRecorder.h"

namespace {
// Seconds, the same unit as kHour. The fixture's clock starts here and stands still, so a stored
// check time can be compared exactly.
constexpr double kNow = 1'700'000'000;
constexpr double kHour = 3600;

// Splices its arguments into the JSON text without escaping, so a caller who wants a line break in
// the notes must pass a backslash and an n. A missing `build` or a null `notes` leaves its key
// out: feed("1.2.0", 42) has a version, a dmgUrl and a build of 42, but no releaseNotes.
QByteArray feed(const QString& version, std::optional<int> build = std::nullopt, const QString& notes = QString(),
                const QString& link = QStringLiteral("https://gridwren.example/Gridwren.dmg")) {
    QByteArray json = "{\"version\":\"" + version.toUtf8() + "\",\"dmgUrl\":\"" + link.toUtf8() + "\"";
    if (build) json += ",\"build\":" + QByteArray::number(*build);
    if (!notes.isNull()) json += ",\"releaseNotes\":\"" + notes.toUtf8() + "\"";
    return json + "}";
}

// A checker over a settings file of its own, a fixed clock and a chosen running version.
class CheckerFixture {
public:
    explicit CheckerFixture(const QString& version = QStringLiteral("1.2.0"), int build = 41)
        : base("GRIDWREN_SERVICE_BASE_URL", server.baseUrl()) {
        settings = std::make_shared<QSettings>(QString::fromStdString((folder.path() / "settings.ini").string()),
                                               QSettings::IniFormat);
        UpdateChecker::Environment environment;
        // Reads the member at each call, so a test that sets `now` moves the checker's clock. The
        // lambda holds `this`, so the fixture must stay where it was built.
        environment.now = [this] { return now; };
        environment.settings = settings;
        environment.currentVersion = version;
        environment.currentBuild = build;
        // Kept well under the 10000 ms of waitForAlertOrEnd(), so that a fetch nobody answers can
        // end as a failed check before the test's own wait gives up.
        environment.fetchTimeoutMs = 2000;
        checker = std::make_unique<UpdateChecker>(environment);
        QObject::connect(checker.get(), &UpdateChecker::alertPresented,
                         [this](QMessageBox* alert) { alerts << alert; });
        QObject::connect(checker.get(), &UpdateChecker::checkFinished, [this] { ++finishedChecks; });
    }
    ~CheckerFixture() {
        // Deletes the alerts a test left unanswered, while the checker still exists, since members
        // go only after this body. A box that was already deleted reads as null through its
        // QPointer and is skipped.
        for (QMessageBox* alert : alerts) {
            if (alert) delete alert;
        }
    }

    void serve(const ScriptedResponse& response) { server.respond("/appcast.json", response); }
    // Gives 0.0 when no check time was ever stored, which is how a test with fresh settings sees
    // that a failed check wrote nothing.
    double lastCheck() const { return settings->value(UpdateChecker::lastCheckSettingKey, 0.0).toDouble(); }
    // Waits until `count` checks have ended or an alert is up.
    bool waitForAlertOrEnd(int finished = 1) {
        // `finished` is compared with the total since the fixture was built, so a test that waits
        // for its second check passes 2. An alert also ends the wait, because the check behind it
        // counts as running until the alert is answered.
        return QTest::qWaitFor([&] { return !alerts.isEmpty() || finishedChecks >= finished; }, 10000);
    }
    // The alert's title, text and button labels, then clicks the button labelled `choice`.
    QStringList answerAlert(const QString& choice) {
        EXPECT_EQ(alerts.size(), 1);
        // EXPECT_EQ above doesn't stop the function, so an empty list is returned here instead of
        // taking from an empty one. Callers that read it with value() then get empty strings.
        if (alerts.isEmpty()) return {};
        // Takes the alert off the list, so the next wait doesn't end on it and the destructor no
        // longer deletes it.
        QMessageBox* alert = alerts.takeFirst();
        QStringList seen{alert->windowTitle(), alert->informativeText()};
        for (QAbstractButton* button : alert->buttons()) seen << button->text();
        EXPECT_TRUE(checker->isChecking()) << "the check ends with the alert";
        // The loop goes on to read the labels after the clicked one, so the alert's buttons must
        // outlive the click. If no label equals `choice`, nothing is clicked and the isChecking()
        // expectation below fails.
        for (QAbstractButton* button : alert->buttons()) {
            if (button->text() == choice) button->click();
        }
        EXPECT_FALSE(checker->isChecking());
        return seen;
    }

    // Must stay declared before `base`, whose initializer asks it for its address: members are
    // built in the order they are declared.
    LoopbackHttpServer server;
    ScopedEnvironment base;  // the services talk to `server` while the fixture lives
    // Declared before `settings` and `checker`, so both let go of the settings file before the
    // folder goes.
    TempDir folder;
    std::shared_ptr<QSettings> settings;
    double now = kNow;
    std::unique_ptr<UpdateChecker> checker;
    QList<QPointer<QMessageBox>> alerts;
    // Counts up over the fixture's whole life and is never set back.
    int finishedChecks = 0;
};
}  // namespace

TEST(UpdateChecker, CompareSemanticVersion) {
    // The expected values fix the rules: a missing component counts as 0, an empty one between
    // dots is passed over, and one that isn't a plain number, or is too large, counts as 0. So
    // "1.0-beta.1" reads as 1, 0, 1 and equals "1.0.1".
    const std::tuple<const char*, const char*, int> cases[] = {
        {"1.2", "1.2.0", 0},    {"1.10", "1.9", 1},     {"1.9", "1.10", -1},        {"2", "1.99.9", 1},
        {"1..2", "1.2", 0},     {"1.0-beta", "1.0", 0}, {"1.0-beta.1", "1.0.1", 0}, {"", "0.0", 0},
        {"2.4.0", "2.4.1", -1}, {"10.0", "9.99", 1},    {"1.x", "1.0", 0},          {"99999999999999999999", "0", 0},
    };
    for (const auto& [a, b, expected] : cases) {
        EXPECT_EQ(compareSemanticVersion(a, b), expected) << a << " vs " << b;
        // The swapped pair must give the opposite sign, so each row also checks the other
        // direction.
        EXPECT_EQ(compareSemanticVersion(b, a), -expected) << b << " vs " << a;
    }
}

TEST(UpdateChecker, FeedIsReadWithExactTypes) {
    // The unknown key "extra" is in the document to show that a feed may carry more than is read.
    const std::optional<AppcastRelease> full = AppcastRelease::decode(
        R"({"version":"2.4.0","build":57,"dmgUrl":"https://x.example/a.dmg","releaseNotes":"Faster.","extra":[1]})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->version, "2.4.0");
    EXPECT_EQ(full->build, 57);
    EXPECT_EQ(full->dmgUrl, "https://x.example/a.dmg");
    EXPECT_EQ(full->releaseNotes, "Faster.");
    // An explicit null counts as absent for the two optional fields. The list below shows that the
    // same null makes a required field unreadable.
    const std::optional<AppcastRelease> minimal =
        AppcastRelease::decode(R"({"version":"2","dmgUrl":"u","build":null,"releaseNotes":null})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->build, std::nullopt);
    EXPECT_EQ(minimal->releaseNotes, std::nullopt);

    // An optional field of the wrong type rejects the whole document; it isn't just dropped. The
    // build "42" as text fails although the version and link are fine.
    for (const char* unreadable :
         {R"({"dmgUrl":"u"})",                             // version missing
          R"({"version":"2"})",                            // dmgUrl missing
          R"({"version":2.1,"dmgUrl":"u"})",               // version not a string
          R"({"version":"2","dmgUrl":"u","build":"42"})",  // build not an integer
          R"({"version":"2","dmgUrl":"u","build":42.5})", R"({"version":"2","dmgUrl":"u","build":true})",
          R"({"version":"2","dmgUrl":"u","releaseNotes":7})", R"({"version":null,"dmgUrl":"u"})",
          R"([{"version":"2","dmgUrl":"u"}])", "<html></html>", ""}) {
        EXPECT_EQ(AppcastRelease::decode(unreadable).has_value(), false) << unreadable;
    }
}

TEST(UpdateChecker, SilentCheckRunsAtMostOncePerDay) {
    CheckerFixture fixture;
    fixture.serve({.body = feed("1.2.0")});
    // 23 hours is 82800 seconds, short of the 86400 in a day, so no check is due. The 25 hours
    // further down are 90000 seconds, so that one is.
    fixture.settings->setValue(UpdateChecker::lastCheckSettingKey, kNow - 23 * kHour);
    fixture.checker->checkSilentlyIfNeeded();
    // A skipped check emits no signal to wait for, so a fixed pause gives an unwanted request time
    // to arrive.
    QTest::qWait(100);
    EXPECT_TRUE(fixture.server.requests().empty());
    EXPECT_EQ(fixture.finishedChecks, 0);

    fixture.settings->setValue(UpdateChecker::lastCheckSettingKey, kNow - 25 * kHour);
    fixture.checker->checkSilentlyIfNeeded();
    ASSERT_TRUE(fixture.waitForAlertOrEnd());
    ASSERT_EQ(fixture.server.requests().size(), 1u);
    const CapturedRequest& request = fixture.server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/appcast.json");
    EXPECT_TRUE(fixture.alerts.isEmpty()) << "an up-to-date silent check says nothing";
    EXPECT_EQ(fixture.lastCheck(), kNow);
    EXPECT_FALSE(fixture.checker->isChecking());
}

TEST(UpdateChecker, VersionAndBuildDecideTheAlert) {
    struct Case {
        QString running;
        int runningBuild;
        QByteArray feedDocument;
        bool outdated;
    };
    // The build counts only when the versions are equal: 1.99.9 with build 500 doesn't beat 2.0
    // with build 1. A feed without a build, such as plain "1.2" against 1.2.0, brings no alert at
    // an equal version.
    const Case cases[] = {
        {"1.2.0", 41, feed("1.2"), false},       {"1.2.0", 41, feed("1.2.0", 42), true},  // same version, newer build
        {"1.2.0", 41, feed("1.2.0", 41), false}, {"1.2.0", 41, feed("1.2.0", 40), false},
        {"1.10", 1, feed("1.9", 99), false},  // numeric, not text, comparison
        {"1.9", 1, feed("1.10"), true},          {"2.0", 1, feed("1.99.9", 500), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running.toStdString() + " vs " + c.feedDocument.toStdString());
        // Each case gets fresh settings with no stored check time. With shared ones, the first
        // success would close the daily gate for the cases after it.
        CheckerFixture fixture(c.running, c.runningBuild);
        fixture.serve({.body = c.feedDocument});
        fixture.checker->checkSilentlyIfNeeded();
        ASSERT_TRUE(fixture.waitForAlertOrEnd());
        EXPECT_EQ(!fixture.alerts.isEmpty(), c.outdated);
        if (c.outdated) fixture.answerAlert("Later");
    }
}

TEST(UpdateChecker, TheThreeAlertsAsTheUserSeesThem) {
    {
        CheckerFixture fixture("1.2.0");
        // The doubled backslash reaches the feed as a JSON escape, which decoding turns into a
        // line break. The expected text below has lost the spaces at both ends of the notes.
        fixture.serve({.body = feed("2.4.0", 57, "  Faster loads.\\nNew export.  ")});
        fixture.checker->checkForUpdatesManually();
        ASSERT_TRUE(fixture.waitForAlertOrEnd());
        EXPECT_EQ(fixture.answerAlert("Later"),
                  (QStringList{"Gridwren v2.4.0 is Available",
                               "You are currently on v1.2.0.\n\nWhat's new:\nFaster loads.\nNew export.",
                               "Download Update", "Later"}));
    }
    {
        CheckerFixture fixture("1.2.0");
        fixture.serve({.body = feed("2.4.0", std::nullopt, " \\n  ")});  // notes of only spaces
        fixture.checker->checkForUpdatesManually();
        ASSERT_TRUE(fixture.waitForAlertOrEnd());
        EXPECT_EQ(fixture.answerAlert("Later"),
                  (QStringList{"Gridwren v2.4.0 is Available",
                               "A newer version of Gridwren (v2.4.0) is available. You are currently on v1.2.0.",
                               "Download Update", "Later"}));
    }
    {
        CheckerFixture fixture("1.2.0");
        fixture.serve({.body = feed("1.2.0")});
        fixture.checker->checkForUpdatesManually();
        ASSERT_TRUE(fixture.waitForAlertOrEnd());
        EXPECT_EQ(
            fixture.answerAlert("OK"),
            (QStringList{"You're Up to Date", "Gridwren v1.2.0 is currently the newest version available.", "OK"}));
        EXPECT_EQ(fixture.lastCheck(), kNow);
    }
}

TEST(UpdateChecker, OfflineManualCheckShowsTheErrorAndSilentCheckStaysQuiet) {
    CheckerFixture fixture;
    const double before = kNow - 30 * kHour;
    fixture.settings->setValue(UpdateChecker::lastCheckSettingKey, before);
    // The server is gone when the lambda returns, so the address is well formed but has nobody
    // listening on its port.
    const QString closedBase = [] {
        LoopbackHttpServer gone;
        return gone.baseUrl();
    }();
    // The checker was built while the variable named the fixture's server, so this works only
    // because the address is read at each check. Declared after the fixture, it is undone first.
    ScopedEnvironment offline("GRIDWREN_SERVICE_BASE_URL", closedBase);

    fixture.checker->checkSilentlyIfNeeded();
    ASSERT_TRUE(fixture.waitForAlertOrEnd());
    EXPECT_TRUE(fixture.alerts.isEmpty());
    EXPECT_EQ(fixture.lastCheck(), before) << "a failed check is retried at the next start";

    fixture.checker->checkForUpdatesManually();
    // The silent check above already counted as one, so waiting for 1 would return before the
    // manual check got anywhere.
    ASSERT_TRUE(fixture.waitForAlertOrEnd(2));
    const QStringList seen = fixture.answerAlert("OK");
    EXPECT_EQ(seen, (QStringList{"Unable to Check for Updates",
                                 "Could not reach 127.0.0.1 right now. Please check your internet connection and try "
                                 "again.",
                                 "OK"}));
    EXPECT_EQ(fixture.lastCheck(), before);
}

TEST(UpdateChecker, UnreadableFeedsAreFailedChecks) {
    // The reply with status 500 carries a valid feed for a newer version, so the status alone must
    // fail it. The redirect leads to a file address and must end as a failed check too.
    const ScriptedResponse unreadable[] = {
        {.body = R"({"version":2,"dmgUrl":"https://x.example"})"},
        {.status = 500, .body = feed("9.0")},
        {.status = 404},
        {.body = "<html>Not JSON</html>", .contentType = "text/html"},
        {.status = 302, .extraHeaders = {{"Location", "file:///etc/passwd"}}},
    };
    for (const ScriptedResponse& response : unreadable) {
        SCOPED_TRACE(response.body.toStdString());
        CheckerFixture fixture;
        fixture.serve(response);
        fixture.checker->checkForUpdatesManually();
        ASSERT_TRUE(fixture.waitForAlertOrEnd());
        const QStringList seen = fixture.answerAlert("OK");
        EXPECT_EQ(seen.value(0), "Unable to Check for Updates");
        EXPECT_EQ(fixture.lastCheck(), 0.0);
    }
}

TEST(UpdateChecker, ManualCheckDuringASilentOneIsAbsorbed) {
    CheckerFixture fixture;
    // The delay keeps the silent check in flight while the manual one is asked for.
    fixture.serve({.body = feed("1.2.0"), .delayMs = 300});
    fixture.checker->checkSilentlyIfNeeded();
    ASSERT_TRUE(fixture.server.waitForRequests(1));
    EXPECT_TRUE(fixture.checker->isChecking());
    fixture.checker->checkForUpdatesManually();
    ASSERT_TRUE(fixture.waitForAlertOrEnd());
    // Longer than the 300 ms delay, so a second request or a late alert would have shown up by
    // now.
    QTest::qWait(400);
    EXPECT_EQ(fixture.server.requests().size(), 1u);
    EXPECT_TRUE(fixture.alerts.isEmpty()) << "the manual request brings no up-to-date alert";
    EXPECT_EQ(fixture.finishedChecks, 1);
}

TEST(UpdateChecker, DownloadOpensOnlyWebAddresses) {
    const std::pair<QString, bool> links[] = {
        {"https://gridwren.example/Gridwren-2.dmg", true},
        {"file:///tmp/evil.app", false},
        {"gridwren-handler://run", false},
        {"http://downloads.example.org/Gridwren.dmg", false},  // plain http to another host
        {"http://127.0.0.1:1/Gridwren.dmg", true},             // a local test server
        {"ht tp://broken", false},
    };
    for (const auto& [link, opens] : links) {
        SCOPED_TRACE(link.toStdString());
        // Also records the schemes that must not open, so that a wrong opening shows up in
        // `opened`.
        UrlOpenRecorder browser({"https", "http", "file", "gridwren-handler"});
        CheckerFixture fixture;
        fixture.serve({.body = feed("3.0", std::nullopt, QString(), link)});
        fixture.checker->checkForUpdatesManually();
        ASSERT_TRUE(fixture.waitForAlertOrEnd());
        // The alert offers the download whatever the link is; the link rule shows only in what the
        // click opens.
        fixture.answerAlert("Download Update");
        EXPECT_EQ(browser.opened, opens ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
    }
}

TEST(UpdateChecker, RefusedServiceAddressFetchesNothing) {
    CheckerFixture fixture;
    // Plain http to a host that isn't local, refused before any fetch. The alert must name the
    // address, so the user can see which setting is at fault.
    ScopedEnvironment refused("GRIDWREN_SERVICE_BASE_URL", "http://updates.example.org");
    fixture.checker->checkForUpdatesManually();
    ASSERT_TRUE(fixture.waitForAlertOrEnd());
    const QStringList seen = fixture.answerAlert("OK");
    EXPECT_EQ(seen.value(0), "Unable to Check for Updates");
    EXPECT_TRUE(seen.value(1).contains("http://updates.example.org")) << seen.value(1).toStdString();
    EXPECT_TRUE(fixture.server.requests().empty());
}
