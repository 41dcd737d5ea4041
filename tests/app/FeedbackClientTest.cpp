// The feedback client against a real HTTP server on 127.0.0.1: the body as the server receives
// it, the status rules and their texts, time-outs, refused service addresses, the diagnostics and
// the mailto: fallback.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTest>
#include <QUrlQuery>

#include "QtPrinters.h"
#include "services/FeedbackClient.h"
#include "services/ServiceSettings.h"
#include "support/LoopbackHttpServer.h"

namespace {
// Fixed values let the tests compare whole strings on whatever machine they run. The version has
// only two numbers on purpose of no rule here: these values are passed straight in and nothing in
// the tests expects them to match the running system.
const FeedbackDiagnostics kDiagnostics{QStringLiteral("2.3 (41)"), QStringLiteral("Linux 6.1.0"),
                                       QStringLiteral("x86_64")};

// Submits `payload` and waits for the outcome.
std::optional<FeedbackSubmitError> submitAndWait(const FeedbackPayload& payload, int timeoutMs = 5000) {
    // The callback captures these locals by reference, so the function must not return before it
    // has run. If the wait below runs out, the result is nullopt, the same as for success, but the
    // failed expectation still marks the test as failed.
    QObject context;
    bool finished = false;
    std::optional<FeedbackSubmitError> result;
    FeedbackClient::submit(
        payload, FeedbackClient::sharedSession(), &context,
        [&](std::optional<FeedbackSubmitError> error) {
            finished = true;
            result = std::move(error);
        },
        timeoutMs);
    // This check comes before the event loop runs, so a completion called straight from submit is
    // caught. It covers refused addresses too, as their test goes through this helper.
    EXPECT_FALSE(finished) << "the completion must not run before submit returns";
    // The 15 s limit is longer than the default 5 s request time-out, so the client can report its
    // own time-out first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 15000));
    return result;
}

FeedbackPayload samplePayload() {
    // The outer spaces and the line break are there to be trimmed, and the quotes inside the
    // message have to be escaped in the JSON body.
    return FeedbackPayload::make(FeedbackCategory::formatCompatibility,
                                 QStringLiteral("  Semicolons break \"quotes\"\n"), QStringLiteral(" me@example.org "),
                                 true, kDiagnostics);
}
}  // namespace

TEST(FeedbackCategory, TextValuesInMenuOrder) {
    QStringList texts;
    for (FeedbackCategory category : allFeedbackCategories) texts << textValue(category);
    EXPECT_EQ(texts, (QStringList{"Bug Report", "Feature Request", "Format Compatibility", "General"}));
    EXPECT_EQ(feedbackCategory("General"), FeedbackCategory::general);
    // The lookup is case-sensitive, and an unknown text gives nullopt instead of a default
    // category.
    EXPECT_EQ(feedbackCategory("general"), std::nullopt);
}

TEST(FeedbackDiagnostics, CurrentNamesTheRunningProgramAndSystem) {
    const FeedbackDiagnostics current = FeedbackDiagnostics::current();
    // Three version numbers and a build number in parentheses are required, so a short form such
    // as "2.3 (41)" would fail here.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+ \\(\\d+\\)$").match(current.appVersion).hasMatch())
        << current.appVersion.toStdString();
#if defined(Q_OS_LINUX)
    // The pattern is anchored at the end, so a kernel release such as 6.1.0-18-amd64 has to be cut
    // down to 6.1.0.
    EXPECT_TRUE(QRegularExpression("^Linux \\d+\\.\\d+\\.\\d+$").match(current.osVersion).hasMatch())
        << current.osVersion.toStdString();
#endif
#if defined(Q_PROCESSOR_X86_64)
    EXPECT_EQ(current.arch, "x86_64");
#endif
    EXPECT_EQ(kDiagnostics.summaryLine(), QString::fromUtf8("Gridwren 2.3 (41) \u00B7 Linux 6.1.0 \u00B7 x86_64"));
}

TEST(FeedbackPayload, SevenTrimmedStringMembersThatDecodeBack) {
    const FeedbackPayload payload = samplePayload();
    EXPECT_EQ(payload.message, "Semicolons break \"quotes\"");
    EXPECT_EQ(payload.email, "me@example.org");
    EXPECT_EQ(payload.app, "Gridwren");
    // The decoded payload equals the original because make has already trimmed the text, so
    // encoding loses nothing.
    EXPECT_EQ(FeedbackPayload::decode(payload.encoded()), payload);

    const FeedbackPayload withoutInfo =
        FeedbackPayload::make(FeedbackCategory::general, "hello", "", false, kDiagnostics);
    // The bytes are compared exactly: compact JSON with the keys in alphabetical order. With
    // system info off, the three system members stay in the body as empty strings, since decode
    // refuses a body that lacks a member.
    EXPECT_EQ(withoutInfo.encoded(), QByteArray(R"({"app":"Gridwren","appVersion":"","arch":"","category":"General",)"
                                                R"("email":"","message":"hello","osVersion":""})"));

    // A member missing, null or of another type is not a feedback body.
    for (
        const char* json :
        {R"({"category":"General","message":"m","email":"","appVersion":"","osVersion":"","arch":""})",
         R"({"category":"General","message":"m","email":null,"appVersion":"","osVersion":"","arch":"","app":"Gridwren"})",
         R"({"category":"General","message":5,"email":"","appVersion":"","osVersion":"","arch":"","app":"Gridwren"})",
         R"(["not an object"])", "not json"}) {
        EXPECT_EQ(FeedbackPayload::decode(json), std::nullopt) << json;
    }
}

TEST(FeedbackClient, MessageValidityCountsPerceivedCharactersAfterTrimming) {
    // The limit is five characters as a reader sees them. "  hi  " has six before trimming but two
    // after, so it fails. The family is three emoji held together by two joiners and counts as
    // one; with the space and "ok!" that makes five, so it passes.
    const std::pair<QString, bool> cases[] = {
        {"  hi  ", false},
        {"four", false},
        {"hello", true},
        {" \n\t \n ", false},
        {"  ab\ncd  ", true},                                        // the inner line break counts
        {QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301"), false},  // 4 accented letters, 8 code points
        {QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467 ok!"), true},  // family emoji is one
        {QString::fromUtf8("\U0001F44D\U0001F44D\U0001F44D\U0001F44D"), false},       // 4 emoji, 8 UTF-16 units
    };
    for (const auto& [message, valid] : cases) {
        EXPECT_EQ(FeedbackClient::isMessageValid(message), valid) << message.toStdString();
    }
}

TEST(FeedbackClient, PostsTheBodyAsJsonWithItsHeaders) {
    LoopbackHttpServer server;
    server.respond("/api/feedback", {.status = 200});
    // The variable can only be set once the server exists, because the base URL comes from it, and
    // it must be set before the submit.
    ScopedEnvironment base(ServiceSettings::baseURLVariable, server.baseUrl());

    EXPECT_EQ(submitAndWait(samplePayload()), std::nullopt);
    // This is an assertion because the next line indexes the first request. A count of one also
    // shows that the report was not sent twice.
    ASSERT_EQ(server.requests().size(), 1u);
    const CapturedRequest& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/feedback");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("accept"), "application/json");
    EXPECT_TRUE(request.header("cookie").isEmpty());
    // The body is compared after decoding, so this check does not depend on key order, which the
    // payload test pins down.
    EXPECT_EQ(FeedbackPayload::decode(request.body), samplePayload());
}

TEST(FeedbackClient, AnyTwoHundredSucceedsAndOtherStatusesFailWithTheirCode) {
    LoopbackHttpServer server;
    ScopedEnvironment base(ServiceSettings::baseURLVariable, server.baseUrl());
    // Success rests on the status alone: the three answers have no body set, and none is needed.
    for (int status : {200, 201, 204}) {
        server.respond("/api/feedback", {.status = status});
        EXPECT_EQ(submitAndWait(samplePayload()), std::nullopt) << status;
    }
    // 302 is not followed: the redirect itself is the answer.
    server.respond("/api/feedback", {.status = 302, .extraHeaders = {{"Location", "/elsewhere"}}});
    // The comparison covers the domain, the code and the text together.
    EXPECT_EQ(submitAndWait(samplePayload()),
              (FeedbackSubmitError{"com.gridwren.feedback", 302, "Server returned HTTP 302."}));
    for (int status : {404, 500}) {
        // The HTML body must not show up in the error. The text is built from the status only, so
        // 404 gives "Server returned HTTP 404."
        server.respond("/api/feedback", {.status = status, .body = "<html>oops</html>"});
        EXPECT_EQ(submitAndWait(samplePayload()),
                  (FeedbackSubmitError{"com.gridwren.feedback", status,
                                       QStringLiteral("Server returned HTTP %1.").arg(status)}));
    }
    // The Location header pointed back to this server, so a followed redirect would have been
    // recorded here.
    EXPECT_TRUE(server.requestsTo("/elsewhere").empty());
}

TEST(FeedbackClient, TransportFailuresCarryTheNetworkLayersText) {
    LoopbackHttpServer server;
    server.respond("/api/feedback", {.neverAnswer = true});
    ScopedEnvironment base(ServiceSettings::baseURLVariable, server.baseUrl());
    // The short 300 ms limit replaces the default of 5 s, so the test does not have to wait long
    // for a server that stays silent.
    const std::optional<FeedbackSubmitError> timedOut = submitAndWait(samplePayload(), 300);
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->description, "The request timed out.");
    // The request did arrive, so the time ran out while waiting for the answer and not while
    // connecting.
    EXPECT_EQ(server.requests().size(), 1u);

    // A port nobody listens on.
    const QString closedBase = [] {
        // The server is destroyed when the lambda returns, which leaves a well-formed address
        // whose port is closed. The URL is returned by value and outlives it.
        LoopbackHttpServer gone;
        return gone.baseUrl();
    }();
    ScopedEnvironment closed(ServiceSettings::baseURLVariable, closedBase);
    const std::optional<FeedbackSubmitError> refused = submitAndWait(samplePayload());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->description, "Connection refused");
}

TEST(FeedbackClient, RefusedServiceAddressSendsNothingAndSaysWhy) {
    LoopbackHttpServer server;
    // The first address fails because of its host, as plain HTTP to the loopback server works in
    // the other tests. The second fails on its scheme although its host is loopback.
    for (const QString& configured : {QStringLiteral("http://feedback.example.org"), QStringLiteral("ftp://127.0.0.1"),
                                      QStringLiteral("file:///tmp"), QStringLiteral("not a url")}) {
        ScopedEnvironment base(ServiceSettings::baseURLVariable, configured);
        const std::optional<FeedbackSubmitError> error = submitAndWait(samplePayload());
        ASSERT_TRUE(error) << configured.toStdString();
        EXPECT_TRUE(error->description.contains(configured)) << error->description.toStdString();
        EXPECT_TRUE(error->description.contains("https://")) << error->description.toStdString();
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(FeedbackClient, MailtoLinkCarriesSubjectAndBodyLines) {
    struct Case {
        FeedbackCategory category;
        QString message;
        QString email;
        bool includeSystemInfo;
        QString subject;
        QString body;
    };
    // The bodies follow one pattern: a non-blank message adds itself and an empty line, then come
    // Reply-To and the system lines, joined by line breaks. A message alone therefore ends in
    // "\n", and the blank message in the second case adds nothing. The third message holds
    // characters with a meaning in URLs, and its "%41" must not turn into "A".
    const Case cases[] = {
        {FeedbackCategory::general, "Broken export", "", false, "[Gridwren] General", "Broken export\n"},
        {FeedbackCategory::bugReport, "  ", "me@example.org", true, "[Gridwren] Bug Report",
         "Reply-To: me@example.org\n---\nApp: Gridwren 2.3 (41)\nOS: Linux 6.1.0\nArch: x86_64"},
        {FeedbackCategory::featureRequest, " a & b = c #1 +2 100% %41 ", " x@y.z ", false, "[Gridwren] Feature Request",
         "a & b = c #1 +2 100% %41\n\nReply-To: x@y.z"},
        {FeedbackCategory::formatCompatibility, "", "", false, "[Gridwren] Format Compatibility", ""},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> link =
            FeedbackClient::mailtoURL(c.category, c.message, c.email, c.includeSystemInfo, kDiagnostics);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->scheme(), "mailto");
        EXPECT_EQ(link->path(), FeedbackClient::supportEmail());
        const QUrlQuery query(*link);
        EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), c.subject);
        EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), c.body);
        // An unescaped "&" in the message would split the body and add a third item, so the count
        // guards the escaping.
        EXPECT_EQ(query.queryItems().size(), 2) << link->toString().toStdString();
    }
}

TEST(FeedbackClient, SupportAddressComesFromTheEnvironmentWhenPlain) {
    // This needs the variable to be unset in the environment that the tests run in.
    EXPECT_EQ(FeedbackClient::supportEmail(), "support@gridwren.example");
    {
        // The address changes between calls within one process, so supportEmail must not keep its
        // first result.
        ScopedEnvironment email(ServiceSettings::supportEmailVariable, "help@halvane.example");
        EXPECT_EQ(FeedbackClient::supportEmail(), "help@halvane.example");
    }
    // Anything that would change the mailto: link falls back to the built-in address.
    ScopedEnvironment email(ServiceSettings::supportEmailVariable, "a@b.example?bcc=c@d.example");
    EXPECT_EQ(FeedbackClient::supportEmail(), "support@gridwren.example");
}
