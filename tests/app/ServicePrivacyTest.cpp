// What leaves the machine: every request the whole application makes while it starts, opens a
// file with distinctive names and values, searches and sorts, captured by a real HTTP server on
// 127.0.0.1. Only the launch and file-opened events and the release-feed fetch may appear, and
// none of them may carry the file's name, folder, headers or cells.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "ContentViewTestSupport.h"
#include "QtPrinters.h"
#include "app/shell/GridwrenApp.h"
#include "app/table/TableWorkspaceView.h"
#include "services/AnonymousTelemetry.h"
#include "services/UpdateChecker.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

// Starts the real application against a loopback server, drives it through one file's open, search
// and sort, then checks the captured requests. The server, the telemetry switch and the base URL
// are set up before the application is constructed, so its first requests are already captured.
// The application lives in an inner block and is destroyed before the request list is read. The
// checks then work two ways: no request may contain one of the secret strings, and the whole list
// of methods and paths must match exactly.
TEST(ServicePrivacy, NoRequestCarriesFileNamesHeadersCellsOrPaths) {
    // Settings are the test's own (test mode), never the user's.
    ASSERT_TRUE(QSettings().fileName().contains(".qttest")) << QSettings().fileName().toStdString();
    // Without a stored time of the last check the release-feed check is due at start-up; a recent
    // time left behind could suppress it, and the wait for two requests would fail.
    QSettings().remove(UpdateChecker::lastCheckSettingKey);
    const bool telemetryWasOn = AnonymousTelemetry::shared().isEnabled();
    AnonymousTelemetry::shared().setEnabled(true);

    LoopbackHttpServer server;
    server.respond("/appcast.json", {.body = R"({"version":"1.0.0","dmgUrl":"https://gridwren.example/g.dmg"})"});
    ScopedEnvironment base("GRIDWREN_SERVICE_BASE_URL", server.baseUrl());

    TempDir temp;
    const std::filesystem::path folder = temp.path() / "Zephyrine_Private_Folder";
    std::filesystem::create_directory(folder);
    // The file name is listed without its extension and one cell only by its first part, so a
    // shortened form is caught too. The cell 17 is left out because so short a string could match
    // a port or a length by chance.
    const std::vector<QByteArray> secrets = {"Zephyrine_Private_Folder",
                                             "Quillon_Secret_Ledger",
                                             "Marigold_Account",
                                             "Xyloquist_Balance",
                                             "Vantablue-7731",
                                             "Ombrelune",
                                             "88123.5",
                                             QByteArray::fromStdString(temp.path().string())};
    const std::string file = (folder / "Quillon_Secret_Ledger.csv").string();
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fputs("Marigold_Account,Xyloquist_Balance\nVantablue-7731,88123.5\nOmbrelune-0001,17\n", out);
        std::fclose(out);
    }

    {
        GridwrenApp app;
        app.show();
        // Start-up: the launch event and the (due) release-feed check.
        ASSERT_TRUE(server.waitForRequests(2));
        app.openURLs(GridwrenApp::urlsFromArguments({QString::fromStdString(file)}, QString()));
        ContentView* window = app.window();
        // Waits for the dataset first, because a window whose load has not begun could already
        // count as idle.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->state().dataset != nullptr; }, 10000));
        ASSERT_TRUE(waitForIdle(*window));

        auto* search = window->findChild<QLineEdit*>(QStringLiteral("searchField"));
        ASSERT_TRUE(search);
        QTest::keyClicks(search, "Vantablue");
        ASSERT_TRUE(waitForIdle(*window));
        QHeaderView* header = window->findChild<TableWorkspaceView*>()->tableView()->horizontalHeader();
        // Section 2 is data column 1, the balance, as the sort check below shows: section 0 holds
        // no data column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 20, header->height() / 2));
        ASSERT_TRUE(waitForIdle(*window));
        EXPECT_EQ(window->state().query.sortColumn(), 1);
        EXPECT_EQ(window->state().displayedRows.size(), 1);
        QTest::qWait(300);  // anything still on its way arrives
    }

    QStringList seen;
    for (const CapturedRequest& request : server.requests()) {
        seen << QString::fromLatin1(request.method + ' ' + request.path);
        QByteArray everything = request.target + '\n' + request.body;
        for (auto it = request.headers.begin(); it != request.headers.end(); ++it) everything += it.key() + it.value();
        for (const QByteArray& secret : secrets) {
            EXPECT_FALSE(everything.contains(secret)) << secret.toStdString() << " in " << everything.toStdString();
        }
        EXPECT_TRUE(request.header("cookie").isEmpty());
        if (request.method == "POST") {
            // QJsonObject returns its keys sorted, so the order in which they were sent does not
            // matter. A body that is not a JSON object gives no keys and fails.
            const QStringList keys = QJsonDocument::fromJson(request.body).object().keys();
            EXPECT_TRUE(keys == QStringList({"app", "event", "os", "version"}) ||
                        keys == QStringList({"app", "event", "format", "os", "version"}))
                << request.body.toStdString();
        }
    }
    // The launch event and the feed fetch may arrive in either order. Sorting makes the comparison
    // stable, and a fourth request would still fail it.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"GET /appcast.json", "POST /api/event", "POST /api/event"}));
    AnonymousTelemetry::shared().setEnabled(telemetryWasOn);
}
