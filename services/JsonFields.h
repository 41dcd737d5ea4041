// JsonFields: reads the small JSON documents the services receive or keep in settings (the
// release feed, the more-tools list, a feedback body) with exact typing, through simdjson.
// A repeated key keeps its last value; members that are not asked for are ignored.
//
//     JsonDocument document(bytes);
//     JsonFields fields(document.root());
//     QString version;
//     std::optional<qint64> build;
//     bool readable = fields.isObject() && fields.requiredString("version", version)
//                     && fields.optionalInteger("build", build);
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <string_view>

#include <simdjson.h>

// One parsed JSON document; its values live as long as it does.
class JsonDocument {
public:
    explicit JsonDocument(const QByteArray& bytes);
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Whether the bytes are one valid JSON value.
    bool isValid() const { return valid_; }
    // The top-level value; meaningful only when isValid().
    simdjson::dom::element root() const { return root_; }

private:
    simdjson::dom::parser parser_;  // owns the parsed values
    simdjson::dom::element root_;   // the document's value
    bool valid_ = false;            // parsing succeeded
};

// The members of one JSON object, read by name. Each reader returns false when the member has
// the wrong type, or is missing while required; null counts as absent for optional members.
class JsonFields {
public:
    explicit JsonFields(simdjson::dom::element value);

    bool isObject() const { return isObject_; }
    bool requiredString(std::string_view key, QString& out) const;
    bool optionalString(std::string_view key, std::optional<QString>& out) const;
    bool optionalInteger(std::string_view key, std::optional<qint64>& out) const;

private:
    const simdjson::dom::element* find(std::string_view key) const;

    std::map<std::string_view, simdjson::dom::element> members_;  // last value per key
    bool isObject_ = false;                                       // the value was an object
};
