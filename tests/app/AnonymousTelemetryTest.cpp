// Usage events against a real HTTP server on 127.0.0.1: the switch and its persistence, the
// exact body, the window's file-opened event, and a load that does not wait for a hanging send.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include "ContentViewTestSupport.h"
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
    SharedTelemetryOn() : original_(AnonymousTelemetry::shared().isEnabled()) { AnonymousTelemetry::shared().setEnabled(true); }
    ~SharedTelemetryOn() { AnonymousTelemetry::shared().setEnabled(original_); }

private:
    bool original_;
};
}  // namespace

TEST(AnonymousTelemetry, FirstLaunchSendsTheLaunchEvent) {
    LoopbackHttpServer server;
    ScopedEnvironment base("GRIDWREN_SERVICE_BASE_URL", server.baseUrl());
    TempDir folder;
    auto settings = std::make_shared<QSettings>(QString::fromStdString((folder.path() / "s.ini").string()),
                                                QSettings::IniFormat);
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
    LoopbackHttpServer server;
    ScopedEnvironment base("GRIDWREN_SERVICE_BASE_URL", server.baseUrl());
    SharedTelemetryOn on;
    TempDir folder;
    ContentView window;
    window.loadFile(QUrl::fromLocalFile(QString::fromStdString(folder.write("stock.tsv", "sku\tqty\nA1\t4\n"))));
    ASSERT_TRUE(waitForIdle(window));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(members(server.requests()[0].body), expectedBody("file_opened", "tsv"));

    window.loadSample50K();
    ASSERT_TRUE(waitForIdle(window));
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(members(server.requests()[1].body), expectedBody("file_opened", "csv"));

    // A failed load sends nothing.
    window.loadFile(QUrl::fromLocalFile(QString::fromStdString(folder.write("empty.csv", ""))));
    ASSERT_TRUE(waitForIdle(window));
    QTest::qWait(200);
    EXPECT_EQ(server.requests().size(), 2u);
    if (window.errorAlert()) window.errorAlert()->close();
}

TEST(AnonymousTelemetry, LoadsFinishWhileAnEventRequestHangs) {
    LoopbackHttpServer server;
    server.respond("/api/event", {.neverAnswer = true});
    ScopedEnvironment base("GRIDWREN_SERVICE_BASE_URL", server.baseUrl());
    SharedTelemetryOn on;
    TempDir folder;
    ContentView window;
    window.loadFile(QUrl::fromLocalFile(QString::fromStdString(folder.write("first.csv", "a,b\n1,2\n"))));
    ASSERT_TRUE(waitForIdle(window));
    ASSERT_TRUE(server.waitForRequests(1));

    // The first event is still unanswered while the next file loads and its event goes out.
    window.loadFile(QUrl::fromLocalFile(QString::fromStdString(folder.write("second.json", R"([{"x":1}])"))));
    ASSERT_TRUE(waitForIdle(window, 3000));
    EXPECT_EQ(window.state().dataset->format, TabularFormat::json);
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(members(server.requests()[1].body), expectedBody("file_opened", "json"));
}
