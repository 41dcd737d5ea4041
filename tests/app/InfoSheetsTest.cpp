// The more-tools and privacy sheets as a user works them: Escape closes both, "Visit" opens only
// web pages and keeps the sheet open (and shows the address when no browser can take it), the list comes from the deployment setting, the privacy
// text scrolls inside its fixed size, and the window and menus open them.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "QtPrinters.h"
#include "app/shell/GridwrenApp.h"
#include "app/window/ContentView.h"
#include "services/MoreToolsView.h"
#include "services/PrivacyPolicySheet.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/UrlOpenRecorder.h"
#include "ui/Localization.h"

namespace {
// Opens the tools sheet and the privacy sheet, works them with simulated clicks and keys, and
// checks what stays open, what closes and which addresses leave the program. Most tests put a
// sheet on a bare parent window and hold it through a QPointer, which turns null once the closed
// sheet is destroyed. Two tests change environment variables of the whole process, so those
// changes have to end before later tests run. The last test goes through the complete application
// and checks that its menu and its link lead to the same sheets.
ToolItem tool(const QString& id, const QString& url) {
    return {id, id + " App", "Does one thing well.", "doc.on.clipboard", QColor("#3478F6"), QUrl(url)};
}

// The buttons share one object name, and callers index the result by tool: button 1 has to belong
// to the second tool in the list.
QList<QPushButton*> visitButtons(QWidget* sheet) {
    return sheet->findChildren<QPushButton*>(QStringLiteral("visitButton"));
}

// Shows `sheet` and waits until it is on screen.
template <typename Sheet>
QPointer<Sheet> shown(Sheet* sheet) {
    sheet->show();
    // EXPECT_TRUE is needed here because ASSERT_TRUE returns without a value and so compiles only
    // in void functions. After a timeout the test therefore carries on with the sheet.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
    return sheet;
}
}  // namespace

TEST(MoreToolsView, ShowsEachToolAndVisitKeepsTheSheetOpen) {
    QWidget window;
    window.show();
    QPointer<MoreToolsView> sheet =
        shown(new MoreToolsView({tool("one", "https://halvane.example/one"), tool("two", "file:///etc/passwd"),
                                 tool("three", "halvane-handler://run"), tool("four", "http://halvane.example/four")},
                                &window));
    EXPECT_EQ(sheet->width(), 500);
    const QList<QPushButton*> visits = visitButtons(sheet);
    ASSERT_EQ(visits.size(), 4);
    QStringList texts;
    for (QLabel* label : sheet->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("More Free Tools by Halvane"));
    EXPECT_TRUE(texts.contains("Fast, native, privacy-first desktop utilities built with the same craft as Gridwren."));
    EXPECT_TRUE(texts.contains("one App"));
    EXPECT_TRUE(texts.contains("Does one thing well."));

    // The recorder is set up before the clicks and also takes the schemes that must be refused, so
    // a wrongly opened address would appear in the list compared below.
    UrlOpenRecorder browser({"https", "http", "file", "halvane-handler"});
    for (QPushButton* visit : visits) QTest::mouseClick(visit, Qt::LeftButton);
    // Four clicks yield one address. The plain http, file and custom scheme entries open nothing,
    // and the http one is disabled just like the file one.
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl("https://halvane.example/one")});
    EXPECT_FALSE(visits[1]->isEnabled());
    EXPECT_FALSE(visits[3]->isEnabled());
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());

    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
}

TEST(MoreToolsView, VisitWithoutABrowserShowsTheAddressToCopy) {
    // A desktop with no browser at all: nothing on the search path, no browser variable.
    const QByteArray path = qgetenv("PATH");
    // qgetenv returns an empty array both for an unset and for an empty variable, so whether it
    // was set is remembered separately.
    const bool hadBrowser = qEnvironmentVariableIsSet("BROWSER");
    const QByteArray browser = qgetenv("BROWSER");
    TempDir empty;
    qputenv("PATH", QByteArray::fromStdString(empty.path().string()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    {
        // The inner block destroys the window, and the sheet and message below it, before the
        // search path is put back.
        QWidget window;
        window.show();
        QPointer<MoreToolsView> sheet = shown(new MoreToolsView({tool("one", "https://halvane.example/one")}, &window));
        QTest::mouseClick(visitButtons(sheet).front(), Qt::LeftButton);
        QMessageBox* message = nullptr;
        // The condition stores the pointer and tests it in one go, polling because the message
        // need not exist yet when the click returns.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (message = sheet->findChild<QMessageBox*>(QStringLiteral("noBrowserMessage"))) != nullptr; }));
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->informativeText(), "https://halvane.example/one");
        EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
        message->accept();
        EXPECT_TRUE(sheet->isVisible());
    }
    qputenv("PATH", path);
    // Written back only if it was set before; otherwise the variable would end up set but empty
    // instead of absent.
    if (hadBrowser) qputenv("BROWSER", browser);
}

TEST(MoreToolsView, ListComesFromTheDeploymentSetting) {
    QWidget window;
    // Read before the test puts its own value in the variable, this list is the yardstick for the
    // fallback cases at the end.
    const QList<ToolItem> builtIn = MoreToolsCatalog::configuredTools();
    ASSERT_EQ(builtIn.size(), 4);
    for (const ToolItem& item : builtIn) EXPECT_EQ(item.url.scheme(), "https") << item.id.toStdString();

    {
        // The second entry carries an unknown key, "extra", which must be ignored rather than make
        // the setting unreadable.
        ScopedEnvironment list("GRIDWREN_MORE_TOOLS",
                               R"([{"id":"a","name":"Alpha","tagline":"First.","icon":"bolt.fill","tint":"#112233",)"
                               R"("url":"https://alpha.example"},{"id":"b","name":"Beta","tagline":"Second.",)"
                               R"("icon":"lock.fill","tint":"#445566","url":"https://beta.example","extra":1}])");
        QPointer<MoreToolsView> sheet = new MoreToolsView(&window);
        ASSERT_EQ(sheet->tools().size(), 2);
        EXPECT_EQ(sheet->tools()[1],
                  (ToolItem{"b", "Beta", "Second.", "lock.fill", QColor("#445566"), QUrl("https://beta.example")}));
        EXPECT_EQ(visitButtons(sheet).size(), 2);
        // Deleting a child by hand is allowed in Qt: it takes itself off its parent's list, so the
        // window won't delete it again.
        delete sheet;
    }
    // The values fail at different depths: no JSON, an object where a list is expected, an entry
    // with fields left out, and a complete entry whose colour can't be parsed. In each case the
    // result is the built-in list, not an empty one.
    for (const char* unreadable :
         {"not json", R"({"id":"a"})", R"([{"id":"a","name":"A"}])",
          R"([{"id":"a","name":"A","tagline":"t","icon":"i","tint":"no colour","url":"https://a.example"}])"}) {
        ScopedEnvironment list("GRIDWREN_MORE_TOOLS", unreadable);
        EXPECT_EQ(MoreToolsCatalog::configuredTools(), builtIn) << unreadable;
    }
}

TEST(PrivacyPolicySheet, FixedSizeScrollingTextAndEscapeCloses) {
    QWidget window;
    window.show();
    QPointer<PrivacyPolicySheet> sheet = shown(new PrivacyPolicySheet(&window));
    EXPECT_EQ(sheet->size(), QSize(440, 320));
    QStringList texts;
    for (QLabel* label : sheet->findChildren<QLabel*>()) texts << label->text();
    for (const char* key : {"privacy.title", "privacy.body_local", "privacy.body_zero_data", "privacy.body_network"}) {
        EXPECT_TRUE(texts.contains(Localization::text(key))) << key;
    }

    // A long text (here: very large type) scrolls inside the sheet, which keeps its size.
    auto* scroll = sheet->findChild<QScrollArea*>(QStringLiteral("privacyText"));
    ASSERT_TRUE(scroll);
    for (QLabel* paragraph : scroll->widget()->findChildren<QLabel*>()) {
        QFont large = paragraph->font();
        large.setPointSize(40);
        paragraph->setFont(large);
    }
    // The larger fonts take effect through a later layout pass, so the scroll bar gets its range
    // only after events have run. A maximum above 0 means the text is taller than the visible
    // part.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    scroll->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(sheet->size(), QSize(440, 320));

    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));

    // A fresh sheet is needed because Escape destroyed the first one. The close button must end in
    // destruction as well, not just in hiding.
    QPointer<PrivacyPolicySheet> again = shown(new PrivacyPolicySheet(&window));
    auto* close = again->findChild<QPushButton*>(QStringLiteral("privacyCloseButton"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), Localization::text("privacy.close"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.isNull(); }));
}

TEST(InfoSheets, MenusAndWelcomeScreenOpenThem) {
    GridwrenApp app;
    app.show();
    ContentView* window = app.window();
    QMenu* appMenu = window->menuBar()->actions().first()->menu();
    QAction* privacy = nullptr;
    QAction* moreTools = nullptr;
    for (QAction* action : appMenu->actions()) {
        // Items are matched by their visible text, so this depends on the interface language and
        // on the ellipsis being one character, not three dots.
        if (action->text() == "Privacy…") privacy = action;
        if (action->text() == "More Free Tools…") moreTools = action;
    }
    ASSERT_TRUE(privacy && moreTools);

    privacy->trigger();
    privacy->trigger();  // a second choice brings the same sheet forward
    EXPECT_EQ(window->findChildren<PrivacyPolicySheet*>().size(), 1);
    window->findChild<PrivacyPolicySheet*>()->reject();

    moreTools->trigger();
    ASSERT_TRUE(window->sheetDialog(ContentView::Sheet::moreTools));
    EXPECT_TRUE(qobject_cast<MoreToolsView*>(window->sheetDialog(ContentView::Sheet::moreTools)));
    window->sheetDialog(ContentView::Sheet::moreTools)->reject();
    // The old sheet must be gone before the link is clicked, or the check after the click could be
    // met by the sheet the menu opened.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->sheetDialog(ContentView::Sheet::moreTools); }));

    auto* link = window->findChild<QPushButton*>(QStringLiteral("moreToolsLink"));
    ASSERT_TRUE(link);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_TRUE(window->sheetDialog(ContentView::Sheet::moreTools));
    window->sheetDialog(ContentView::Sheet::moreTools)->reject();
}
