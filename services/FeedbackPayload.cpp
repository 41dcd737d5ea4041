// Building, encoding and decoding the feedback body.
#include "services/FeedbackPayload.h"

#include <array>
#include <map>
#include <string>

#include "engine/formats/json/JsonWriter.h"
#include "services/JsonFields.h"

namespace {
// Member names in the order of the record's fields.
constexpr const char* kMemberNames[] = {"category", "message", "email", "appVersion", "osVersion", "arch", "app"};

// The payload's members in the order of kMemberNames.
std::array<QString*, 7> memberFields(FeedbackPayload& payload) {
    // The pointers lead into the argument and are valid only while it lives. Their order must
    // match kMemberNames, because encoded() and decode() pair the two by index; a new member needs
    // an entry in both.
    return {&payload.category,  &payload.message, &payload.email, &payload.appVersion,
            &payload.osVersion, &payload.arch,    &payload.app};
}
}  // namespace

FeedbackPayload FeedbackPayload::make(FeedbackCategory category, const QString& message, const QString& email,
                                      bool includeSystemInfo, const FeedbackDiagnostics& diagnostics) {
    FeedbackPayload payload;
    payload.category = textValue(category);
    payload.message = message.trimmed();
    payload.email = email.trimmed();
    // When this is skipped the three fields stay empty strings and are still encoded, so the body
    // keeps all the members that decode() requires.
    if (includeSystemInfo) {
        payload.appVersion = diagnostics.appVersion;
        payload.osVersion = diagnostics.osVersion;
        payload.arch = diagnostics.arch;
    }
    payload.app = QStringLiteral("Gridwren");
    return payload;
}

QByteArray FeedbackPayload::encoded() const {
    // memberFields() needs a payload it may modify, so this const method gives it a copy, which
    // must outlive the loop below.
    FeedbackPayload copy = *this;
    const auto fields = memberFields(copy);
    // The map orders members by name, not by field: "app" comes first and "osVersion" last.
    std::map<std::string, std::string> members;
    for (std::size_t i = 0; i < fields.size(); ++i) members[kMemberNames[i]] = fields[i]->toStdString();
    return QByteArray::fromStdString(JsonWriter::writeStringObject(members, JsonWriter::Style::compact));
}

std::optional<FeedbackPayload> FeedbackPayload::decode(const QByteArray& json) {
    const JsonDocument document(json);
    if (!document.isValid()) return std::nullopt;
    const JsonFields fields(document.root());
    if (!fields.isObject()) return std::nullopt;
    FeedbackPayload payload;
    const auto targets = memberFields(payload);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The first missing or wrongly typed member ends decoding, and the partly filled payload
        // is discarded.
        if (!fields.requiredString(kMemberNames[i], *targets[i])) return std::nullopt;
    }
    return payload;
}
