// ToolItem: one entry of the more-tools list, and the list as this deployment configures it: the
// GRIDWREN_MORE_TOOLS environment variable when set, otherwise the list built in by CMake. Both
// are a JSON array of objects with the string members "id", "name", "tagline", "icon" (a symbol
// name), "tint" ("#RRGGBB") and "url".
//
//     [{"id": "logwren", "name": "Logwren", "tagline": "…", "icon": "doc.text.magnifyingglass",
//       "tint": "#3478F6", "url": "https://halvane.example/logwren"}]
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

struct ToolItem {
    QString id;       // stable identifier of the entry
    QString name;     // the tool's name
    QString tagline;  // one-sentence description
    QString icon;     // symbol name shown in the tile
    QColor tint;      // accent of the tile and its icon
    QUrl url;         // the tool's web page

    bool operator==(const ToolItem&) const = default;
};

namespace MoreToolsCatalog {
// The tools in `json`, or none when it is not an array of objects with those six strings and a
// valid tint.
std::optional<QList<ToolItem>> decode(const QByteArray& json);
// The configured list. An override that cannot be read is reported once on standard error and
// the built-in list is used.
QList<ToolItem> configuredTools();
}  // namespace MoreToolsCatalog
