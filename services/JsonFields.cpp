// Exact-typed reading of small JSON documents over simdjson's DOM.
#include "services/JsonFields.h"

namespace {
// Parses bytes into a simdjson tree, indexes the members of one object by name and reads them out
// without converting between types. The index holds views into the parser's memory, so a
// JsonDocument must outlive the JsonFields built over it. Text is copied into a QString on the way
// out, so results no longer depend on the document.
QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

JsonDocument::JsonDocument(const QByteArray& bytes) {
    valid_ = parser_.parse(bytes.constData(), static_cast<std::size_t>(bytes.size())).get(root_) == simdjson::SUCCESS;
}

JsonFields::JsonFields(simdjson::dom::element value) {
    simdjson::dom::object object;
    // A non-object leaves the index empty, so the optional readers would still succeed with
    // nothing; callers have to check isObject() as well.
    if (value.get_object().get(object) != simdjson::SUCCESS) return;
    isObject_ = true;
    for (const simdjson::dom::key_value_pair member : object) members_[member.key] = member.value;
}

const simdjson::dom::element* JsonFields::find(std::string_view key) const {
    const auto found = members_.find(key);
    return found == members_.end() ? nullptr : &found->second;
}

bool JsonFields::requiredString(std::string_view key, QString& out) const {
    const simdjson::dom::element* value = find(key);
    std::string_view text;
    if (!value || value->get_string().get(text) != simdjson::SUCCESS) return false;
    out = toQString(text);
    return true;
}

bool JsonFields::optionalString(std::string_view key, std::optional<QString>& out) const {
    const simdjson::dom::element* value = find(key);
    // Clearing first means a wrong type leaves no earlier value behind.
    out.reset();
    if (!value || value->is_null()) return true;
    std::string_view text;
    if (value->get_string().get(text) != simdjson::SUCCESS) return false;
    out = toQString(text);
    return true;
}

bool JsonFields::optionalInteger(std::string_view key, std::optional<qint64>& out) const {
    const simdjson::dom::element* value = find(key);
    out.reset();
    if (!value || value->is_null()) return true;
    // Only an integer literal that fits: 42.0, "42" and true are the wrong type.
    if (!value->is_int64()) return false;
    out = value->get_int64().value_unsafe();
    return true;
}
