// Usage events against a real HTTP server on 127.0.0.1: the switch and its persistence, the
// exact body, the window's file-opened event, and a load that does not wait for a hanging send.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QNetworkReply>
#include <QTest>

#include "ContentViewTestSupport.h"
#include "app/shell/GridwrenApp.h"
#include "QtPrinters.h"
#include "services/AnonymousTelemetry.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

namespace {
QVariantMap members(const QByteArray& body) { return QJsonDocument::fromJson(body).object().toVariantMap(); }

QVariantMap expectedBody(const QString& event, const QString& format = QString()) {
    QVariantMap body{{"app", "gridwren"}, {"version", "1.0.0"}, {"event", event}, {"os", "Linux"}};
    if (!format.isEmpty()) body.insert("format", format);
    return body;
}

// Turns the shared instance on for one test and restores it afterwards.
class SharedTelemetryOn {
public:
    SharedTelemetryOn() : original_(AnonymousTelemetry::shared().isEnabled()) {
        AnonymousTelemetry::shared().setEnabled(true);
    }
    ~SharedTelemetryOn() { AnonymousTelemetry::shared().setEnabled(original_); }

private:
    bool original_;
};

// The application's main window, wired to usage events by the shell, with events on and sent
// to its own server.
struct WindowWithServer {
    explicit WindowWithServer(const ScriptedResponse& eventAnswer = {}) { server.respond("/api/event", eventAnswer); }
    // Loads a file of `bytes` named `name` through the window and waits for the load to end.
    bool load(const std::string& name, std::string_view bytes) {
        window.loadFile(QUrl::fromLocalFile(QString::fromStdString(folder.write(name, bytes))));
        return waitForIdle(window, 3000);
    }

    LoopbackHttpServer server;
    ScopedEnvironment base{"GRIDWREN_SERVICE_BASE_URL", server.baseUrl()};
    SharedTelemetryOn on;
    TempDir folder;
    GridwrenApp app;
    ContentView& window{*app.window()};
};
}  // namespace

TEST(AnonymousTelemetry, FirstLaunchSendsTheLaunchEvent) {
    LoopbackHttpServer server;
    ScopedEnvironment base("GRIDWREN_SERVICE_BASE_URL", server.baseUrl());
    TempDir folder;
    auto settings =
        std::make_shared<QSettings>(QString::fromStdString((folder.path() / "s.ini").string()), QSettings::IniFormat);
    AnonymousTelemetry telemetry(settings);
    EXPECT_TRUE(telemetry.isEnabled());
    telemetry.track(AnonymousTelemetry::Event::launch());
    ASSERT_TRUE(server.waitForRequests(1));
    const CapturedRequest& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/event");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_TRUE(request.header("cookie").isEmpty());
    EXPECT_EQ(members(request.body), expectedBody("launch"));
}

TEST(AnonymousTelemetry, BodyCarriesTheFormatOnlyForKnownFormats) {
    const std::pair<AnonymousTelemetry::Event, QVariantMap> cases[] = {
        {AnonymousTelemetry::Event::fileOpened("tsv"), expectedBody("file_opened", "tsv")},
        {AnonymousTelemetry::Event::fileOpened("JSONL"), expectedBody("file_opened", "jsonl")},
        {AnonymousTelemetry::Event::fileOpened("json"), expectedBody("file_opened", "json")},
        {AnonymousTelemetry::Event::fileOpened("xlsx"), expectedBody("file_opened")},
        {AnonymousTelemetry::Event::fileOpened("/home/ana/secret.csv"), expectedBody("file_opened")},
        {AnonymousTelemetry::Event::launch(), expectedBody("launch")},
    };
    for (const auto& [event, expected] : cases) {
        const QByteArray body = AnonymousTelemetry::body(event);
        EXPECT_EQ(members(body), expected) << body.toStdString();
        EXPECT_FALSE(body.contains(' ')) << "compact";
    }
}

TEST(AnonymousTelemetry, SwitchedOffSendsNothingAndStaysOffAfterARestart) {
    LoopbackHttpServer server;
    ScopedEnvironment base("GRIDWREN_SERVICE_BASE_URL", server.baseUrl());
    TempDir folder;
    const QString file = QString::fromStdString((folder.path() / "s.ini").string());
    {
        AnonymousTelemetry telemetry(std::make_shared<QSettings>(file, QSettings::IniFormat));
        QList<bool> announced;
        QObject::connect(&telemetry, &AnonymousTelemetry::isEnabledChanged, [&](bool on) { announced << on; });
        telemetry.setEnabled(false);
        EXPECT_EQ(announced, QList<bool>{false});
        telemetry.track(AnonymousTelemetry::Event::launch());
        telemetry.track(AnonymousTelemetry::Event::fileOpened("csv"));
    }
    // A new process reads the stored switch.
    AnonymousTelemetry restarted(std::make_shared<QSettings>(file, QSettings::IniFormat));
    EXPECT_FALSE(restarted.isEnabled());
    restarted.track(AnonymousTelemetry::Event::launch());
    QTest::qWait(200);
    EXPECT_TRUE(server.requests().empty());

    restarted.setEnabled(true);
    restarted.track(AnonymousTelemetry::Event::launch());
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(AnonymousTelemetry(std::make_shared<QSettings>(file, QSettings::IniFormat)).isEnabled());
}

TEST(AnonymousTelemetry, WindowSendsTheFormatOfEachLoadedFileAndOfTheSample) {
    WindowWithServer shown;
    ASSERT_TRUE(shown.load("stock.tsv", "sku\tqty\nA1\t4\n"));
    ASSERT_TRUE(shown.server.waitForRequests(1));
    EXPECT_EQ(members(shown.server.requests()[0].body), expectedBody("file_opened", "tsv"));

    shown.window.loadSample50K();
    ASSERT_TRUE(waitForIdle(shown.window));
    ASSERT_TRUE(shown.server.waitForRequests(2));
    EXPECT_EQ(members(shown.server.requests()[1].body), expectedBody("file_opened", "csv"));

    // A failed load sends nothing.
    ASSERT_TRUE(shown.load("empty.csv", ""));
    QTest::qWait(200);
    EXPECT_EQ(shown.server.requests().size(), 2u);
    if (shown.window.errorAlert()) shown.window.errorAlert()->close();
}

TEST(AnonymousTelemetry, LoadsFinishWhileAnEventRequestHangs) {
    {
        WindowWithServer shown({.neverAnswer = true});
        ASSERT_TRUE(shown.load("first.csv", "a,b\n1,2\n"));
        ASSERT_TRUE(shown.server.waitForRequests(1));

        // The first event is still unanswered while the next file loads and its event goes out.
        ASSERT_TRUE(shown.load("second.json", R"([{"x":1}])"));
        EXPECT_EQ(shown.window.state().dataset->format, TabularFormat::json);
        ASSERT_TRUE(shown.server.waitForRequests(2));
        EXPECT_EQ(members(shown.server.requests()[1].body), expectedBody("file_opened", "json"));
    }
    // Once the server has gone, the unanswered requests fail and are released.
    EXPECT_TRUE(
        QTest::qWaitFor([] { return AnonymousTelemetry::shared().findChildren<QNetworkReply*>().isEmpty(); }, 10000));
}
