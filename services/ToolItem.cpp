// Reading the more-tools list from its JSON text.
#include "services/ToolItem.h"

#include "ServiceDefaults.h"
#include "services/JsonFields.h"
#include "services/ServiceSettings.h"

namespace MoreToolsCatalog {

// All or nothing: one entry with a missing member or an unreadable tint rejects the whole list, so
// callers never see a partial one. An empty array is valid and gives an empty list, which differs
// from none.
std::optional<QList<ToolItem>> decode(const QByteArray& json) {
    const JsonDocument document(json);
    simdjson::dom::array entries;
    if (!document.isValid() || document.root().get_array().get(entries) != simdjson::SUCCESS) return std::nullopt;
    QList<ToolItem> tools;
    for (simdjson::dom::element entry : entries) {
        const JsonFields fields(entry);
        ToolItem tool;
        QString tint;
        QString url;
        const bool readable =
            fields.isObject() && fields.requiredString("id", tool.id) && fields.requiredString("name", tool.name) &&
            fields.requiredString("tagline", tool.tagline) && fields.requiredString("icon", tool.icon) &&
            fields.requiredString("tint", tint) && fields.requiredString("url", url);
        if (!readable) return std::nullopt;
        tool.tint = QColor::fromString(tint);
        tool.url = QUrl(url, QUrl::StrictMode);
        // Text that QColor cannot parse gives an invalid colour rather than an error, so it has to
        // be tested for here.
        if (!tool.tint.isValid()) return std::nullopt;
        tools.append(tool);
    }
    return tools;
}

QList<ToolItem> configuredTools() {
    const QByteArray builtIn = QByteArray(gridwrenMoreToolsDefault);
    const QByteArray override = qgetenv(ServiceSettings::moreToolsVariable);
    // An unset variable and a blank one both end up empty here and select the built-in list
    // without a warning. An override of "[]" is not blank: it decodes, and so configures no tools.
    if (!override.trimmed().isEmpty()) {
        if (std::optional<QList<ToolItem>> tools = decode(override)) return *tools;
        ServiceSettings::warnOnce(QStringLiteral("Gridwren: %1 is not a JSON list of tools; using the built-in list")
                                      .arg(QString::fromLatin1(ServiceSettings::moreToolsVariable)));
    }
    return decode(builtIn).value_or(QList<ToolItem>());
}

}  // namespace MoreToolsCatalog
