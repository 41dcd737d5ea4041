// AppcastRelease: the release feed document, one JSON object naming the newest published
// version. It is read with exact typing: "version" and "dmgUrl" are required strings, "build" an
// optional integer and "releaseNotes" an optional string; other members are ignored.
//
//     {"version": "2.4.0", "build": 57, "dmgUrl": "https://…", "releaseNotes": "Faster loads."}
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct AppcastRelease {
    QString version;                      // dot-separated numbers, "2.4.0"
    std::optional<qint64> build;          // published build number
    QString dmgUrl;                       // the download page or file, opened in the browser
    std::optional<QString> releaseNotes;  // what is new

    // The release in `json`, or none when a required member is missing or any member has the
    // wrong type (null counts as absent for the optional ones).
    static std::optional<AppcastRelease> decode(const QByteArray& json);
};

// Compares two dot-separated versions piece by piece as decimal integers, a missing piece or
// one that is not a number counting as 0: −1 when a < b, 0 when equal, 1 when a > b.
// 1.2 = 1.2.0, 1.10 > 1.9, 2 > 1.99.9, "1..2" = 1.2.
int compareSemanticVersion(const QString& a, const QString& b);
