// The feedback sheet driven as a user drives it, against a real HTTP server on 127.0.0.1: the
// send rules, the states and their banners, the e-mail fallback with and without a mail program,
// and what the server receives.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include "QtPrinters.h"
#include "services/FeedbackPayload.h"
#include "services/FeedbackView.h"
#include "support/LoopbackHttpServer.h"
#include "support/UrlOpenRecorder.h"

namespace {
// A shown feedback sheet over a window, talking to its own server.
class SheetFixture {
public:
    // Members are initialised in the order they are declared, so the server is already there when
    // its URL goes into the variable. The sheet is created last and finds both in place.
    SheetFixture() : base("GRIDWREN_SERVICE_BASE_URL", server.baseUrl()) {
        window.resize(900, 700);
        window.show();
        // The window owns the sheet as its parent, and the fixture only watches it.
        sheet = new FeedbackView(&window);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
    }

    template <typename T>
    T* child(const char* name) const {
        // Widgets are looked up by type and object name, so renaming one in the view breaks these
        // tests. The failure message gives the name that was not found.
        T* found = sheet->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QPlainTextEdit* editor() const { return child<QPlainTextEdit>("messageEditor"); }
    QPushButton* send() const { return child<QPushButton>("sendButton"); }
    QPushButton* cancel() const { return child<QPushButton>("cancelButton"); }
    // A widget counts as visible only if its parents are shown too, so a label inside a hidden
    // banner is reported as hidden.
    bool visible(const char* name) const { return child<QWidget>(name)->isVisible(); }
    void type(const QString& message) const {
        // Typing adds to the text that is already there, which is why tests clear the editor
        // before they type a new message.
        editor()->setFocus();
        QTest::keyClicks(editor(), message);
    }
    // Whether the four inputs accept input.
    std::vector<bool> inputsEnabled() const {
        // The order is category, message, e-mail, checkbox.
        return {child<QComboBox>("categoryMenu")->isEnabled(), editor()->isEnabled(),
                child<QLineEdit>("emailField")->isEnabled(), child<QCheckBox>("systemInfoCheckbox")->isEnabled()};
    }
    bool waitForOutcome() const {
        // This returns at once when nothing is being sent, so call it after the click or key that
        // sends. It relies on isSubmitting being set before that event returns.
        return QTest::qWaitFor([&] { return !sheet->state().isSubmitting; }, 10000);
    }

    // The server must stay above base, whose initialiser uses it. Destruction runs the other way:
    // the window and its sheet go first, then the variable's guard, then the server.
    LoopbackHttpServer server;
    ScopedEnvironment base;
    QWidget window;
    // The pointer turns null when the sheet is deleted, which is what the closing tests wait for.
    // After that the helpers above must not be used, as they go through it.
    QPointer<FeedbackView> sheet;
};

const std::vector<bool> kEnabled{true, true, true, true};
const std::vector<bool> kDisabled{false, false, false, false};
}  // namespace

TEST(FeedbackView, SendNeedsFiveCharactersAfterTrimming) {
    SheetFixture fixture;
    EXPECT_EQ(fixture.child<QLabel>("minimumHint")->text(), "Min 5 characters");
    EXPECT_TRUE(fixture.visible("minimumHint"));
    EXPECT_FALSE(fixture.send()->isEnabled());

    // Four characters are one short of the limit; "hello" below has exactly five. The hint and the
    // button have to switch together.
    fixture.type("four");
    EXPECT_FALSE(fixture.send()->isEnabled());
    EXPECT_TRUE(fixture.visible("minimumHint"));

    fixture.editor()->clear();
    fixture.type("hello");
    EXPECT_TRUE(fixture.send()->isEnabled());
    EXPECT_FALSE(fixture.visible("minimumHint"));

    fixture.editor()->clear();
    fixture.type("   ");
    // Return in the editor starts a new line and does not send, unlike Return in the e-mail field.
    // The raw text ends up longer than five characters, yet nothing is left after trimming.
    QTest::keyClick(fixture.editor(), Qt::Key_Return);
    QTest::keyClicks(fixture.editor(), "\t  ");
    QTest::keyClick(fixture.editor(), Qt::Key_Return);
    EXPECT_FALSE(fixture.send()->isEnabled()) << "spaces and line breaks count as empty";
    EXPECT_TRUE(fixture.visible("minimumHint"));
    EXPECT_TRUE(fixture.server.requests().empty());
}

TEST(FeedbackView, SuccessfulSendLocksTheFormAndOffersDone) {
    SheetFixture fixture;
    // The delay keeps the answer away while the checks of the sending state run.
    fixture.server.respond("/api/feedback", {.status = 201, .delayMs = 300});
    EXPECT_EQ(fixture.child<QPushButton>("emailInsteadButton")->text(), "Email Instead");
    EXPECT_EQ(fixture.cancel()->text(), "Cancel");
    EXPECT_EQ(fixture.send()->text(), "Send Feedback");

    fixture.child<QComboBox>("categoryMenu")->setCurrentText("Feature Request");
    fixture.type("  Please add Parquet support.");
    // The line break typed here and the two leading spaces must be gone from the message that the
    // server receives.
    QTest::keyClick(fixture.editor(), Qt::Key_Return);
    auto* email = fixture.child<QLineEdit>("emailField");
    QTest::keyClicks(email, " me@example.org ");
    QTest::keyClick(email, Qt::Key_Return);  // Return sends

    EXPECT_TRUE(fixture.sheet->state().isSubmitting);
    EXPECT_EQ(fixture.send()->text(), "Sending…");
    EXPECT_FALSE(fixture.send()->isEnabled());
    EXPECT_EQ(fixture.inputsEnabled(), kDisabled);

    ASSERT_TRUE(fixture.waitForOutcome());
    EXPECT_TRUE(fixture.visible("successBanner"));
    EXPECT_FALSE(fixture.visible("errorBanner"));
    EXPECT_FALSE(fixture.send()->isVisible());
    EXPECT_EQ(fixture.cancel()->text(), "Done");
    // After a success the inputs stay locked, whereas a failure unlocks them for another try.
    EXPECT_EQ(fixture.inputsEnabled(), kDisabled);

    ASSERT_EQ(fixture.server.requests().size(), 1u);
    const std::optional<FeedbackPayload> received = FeedbackPayload::decode(fixture.server.requests()[0].body);
    ASSERT_TRUE(received);
    // The sheet reports the real system, so the expected values are read from the same source.
    // Nobody touched the checkbox, which means system info is on by default.
    const FeedbackDiagnostics diagnostics = FeedbackDiagnostics::current();
    EXPECT_EQ(*received,
              (FeedbackPayload{"Feature Request", "Please add Parquet support.", "me@example.org",
                               diagnostics.appVersion, diagnostics.osVersion, diagnostics.arch, "Gridwren"}));

    QTest::keyClick(fixture.sheet, Qt::Key_Escape);
    // The sheet may be deleted only once the event loop runs, so the test waits for the pointer to
    // turn null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.sheet.isNull(); }));
}

TEST(FeedbackView, FailedSendShowsTheFallbackAndReenablesTheForm) {
    SheetFixture fixture;
    fixture.server.respond("/api/feedback", {.status = 500});
    fixture.type("The export drops the last row.");
    QTest::mouseClick(fixture.send(), Qt::LeftButton);
    ASSERT_TRUE(fixture.waitForOutcome());

    EXPECT_TRUE(fixture.visible("errorBanner"));
    // The error's description is inserted as it is, with its own full stop, hence "500.)." in the
    // middle of the text.
    EXPECT_EQ(fixture.child<QLabel>("errorText")->text(),
              "Could not send feedback online (Server returned HTTP 500.). You can send it via email instead:");
    EXPECT_EQ(fixture.child<QPushButton>("openEmailClientButton")->text(),
              "Open Email Client (support@gridwren.example)");
    EXPECT_EQ(fixture.inputsEnabled(), kEnabled);
    // The message is still in the editor after the failure, so sending again needs no typing.
    EXPECT_TRUE(fixture.send()->isEnabled());
    EXPECT_EQ(fixture.cancel()->text(), "Cancel");

    // Sending again clears the error while it runs.
    fixture.server.respond("/api/feedback", {.status = 200, .delayMs = 200});
    QTest::mouseClick(fixture.send(), Qt::LeftButton);
    // The 200 ms delay on the second answer leaves the request under way here, so the banner was
    // hidden by the new attempt and not by its success.
    EXPECT_FALSE(fixture.visible("errorBanner"));
    ASSERT_TRUE(fixture.waitForOutcome());
    EXPECT_TRUE(fixture.visible("successBanner"));
}

TEST(FeedbackView, EmailInsteadCopiesTheAddressWithOrWithoutAMailProgram) {
    SheetFixture fixture;
    fixture.type("Broken export");
    // Putting other text on the clipboard first proves that the click is what copies the address.
    QGuiApplication::clipboard()->setText("something else");

    // The offscreen platform has no mail program.
    QTest::mouseClick(fixture.child<QPushButton>("emailInsteadButton"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "support@gridwren.example");
    EXPECT_TRUE(fixture.visible("mailNotice"));
    EXPECT_EQ(fixture.child<QLabel>("mailNoticeText")->text(),
              "Copied support@gridwren.example to clipboard (no default mail app configured).");

    // The recorder must come after the first click. From here on mailto: links have a handler, so
    // the same button takes the other branch.
    UrlOpenRecorder mail({"mailto"});
    QTest::mouseClick(fixture.child<QPushButton>("emailInsteadButton"), Qt::LeftButton);
    EXPECT_EQ(fixture.child<QLabel>("mailNoticeText")->text(),
              "Copied support@gridwren.example to clipboard and opened mail client.");
    // Only the second click reaches the recorder, and the lines below index its one entry.
    ASSERT_EQ(mail.opened.size(), 1);
    const QUrlQuery query(mail.opened[0]);
    EXPECT_EQ(mail.opened[0].path(), "support@gridwren.example");
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "[Gridwren] Bug Report");
    // Only the start is compared, because the version that follows differs between builds. The
    // e-mail field is empty, so no Reply-To line stands between the message and the system lines.
    EXPECT_TRUE(query.queryItemValue("body", QUrl::FullyDecoded).startsWith("Broken export\n\n---\nApp: Gridwren "));
    EXPECT_TRUE(fixture.server.requests().empty()) << "the fallback sends nothing";
}

TEST(FeedbackView, SystemInfoOffHidesTheSummaryAndEmptiesTheSystemMembers) {
    SheetFixture fixture;
    auto* summary = fixture.child<QLabel>("summaryLine");
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->text(), FeedbackDiagnostics::current().summaryLine());

    QTest::mouseClick(fixture.child<QCheckBox>("systemInfoCheckbox"), Qt::LeftButton);
    EXPECT_FALSE(summary->isVisible());
    fixture.type("Columns shift after row 9000.");
    QTest::mouseClick(fixture.send(), Qt::LeftButton);
    ASSERT_TRUE(fixture.waitForOutcome());
    ASSERT_EQ(fixture.server.requests().size(), 1u);
    // "Bug Report" is the category when the menu is left alone. The four empty strings are the
    // e-mail, the version, the system and the architecture: switching system info off empties the
    // last three but keeps them in the body.
    EXPECT_EQ(FeedbackPayload::decode(fixture.server.requests()[0].body),
              (FeedbackPayload{"Bug Report", "Columns shift after row 9000.", "", "", "", "", "Gridwren"}));
}

TEST(FeedbackView, RefusedServiceAddressShowsWhyAndSendsNothing) {
    SheetFixture fixture;
    // The address changes after the sheet is shown and still takes effect, so it has to be read
    // when sending and not when the sheet is created.
    ScopedEnvironment refused("GRIDWREN_SERVICE_BASE_URL", "http://feedback.example.org");
    fixture.type("Please add Parquet support.");
    QTest::mouseClick(fixture.send(), Qt::LeftButton);
    ASSERT_TRUE(fixture.waitForOutcome());
    const QString error = fixture.child<QLabel>("errorText")->text();
    // The comparison stops after the quoted address, which leaves the wording of the reason free
    // to change.
    EXPECT_TRUE(error.startsWith("Could not send feedback online (the service address \"http://feedback.example.org\""))
        << error.toStdString();
    EXPECT_TRUE(fixture.visible("openEmailClientButton"));
    // The fixture's server was the configured address when the sheet opened, so a request sent to
    // that earlier address would be seen here.
    EXPECT_TRUE(fixture.server.requests().empty());
}

TEST(FeedbackView, ClosingWhileSendingDropsTheAnswer) {
    SheetFixture fixture;
    fixture.server.respond("/api/feedback", {.status = 200, .delayMs = 200});
    fixture.type("Closing before the answer.");
    QTest::mouseClick(fixture.send(), Qt::LeftButton);
    // The answer is still 200 ms away, so the sheet closes with a request under way.
    QTest::mouseClick(fixture.cancel(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.sheet.isNull(); }));
    // The wait outlasts the server's delay and keeps the event loop running, so a completion that
    // still used the deleted sheet would run during this test.
    QTest::qWait(400);  // the answer arrives after the sheet is gone
    // Closing does not take back the request that was sent, and it does not send another.
    EXPECT_EQ(fixture.server.requests().size(), 1u);
}
