// FeedbackPayload: the body of one feedback request, seven text members and nothing else. Only
// what the user typed, the category and, when allowed, the three system facts are in it.
//
//     FeedbackPayload payload = FeedbackPayload::make(FeedbackCategory::bugReport, message, email,
//                                                     includeSystemInfo, FeedbackDiagnostics::current());
//     QByteArray body = payload.encoded();   // {"app":"Gridwren","appVersion":…}
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "services/FeedbackCategory.h"
#include "services/FeedbackDiagnostics.h"

struct FeedbackPayload {
    QString category;    // the category's text value
    QString message;     // trimmed of white space and line breaks
    QString email;       // trimmed the same way; may be empty
    QString appVersion;  // empty when system info is not included
    QString osVersion;   // likewise
    QString arch;        // likewise
    QString app;         // always "Gridwren"

    // The body for what the user entered; without system info the three system members are empty.
    static FeedbackPayload make(FeedbackCategory category, const QString& message, const QString& email,
                                bool includeSystemInfo, const FeedbackDiagnostics& diagnostics);

    // One compact JSON object of exactly the seven members, all strings.
    QByteArray encoded() const;
    // The payload in `json`, or none unless it is an object with the seven members as strings.
    static std::optional<FeedbackPayload> decode(const QByteArray& json);

    bool operator==(const FeedbackPayload&) const = default;
};
