// The stored views: one settings value holding a JSON array of {path, header, view}, newest first.
#include "app/window/FileViewStore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace {
// A missing setting or text that is not a JSON array gives an empty array, so callers need no
// error path.
QJsonArray storedEntries() {
    const QByteArray text = QSettings().value(QString::fromLatin1(FileViewStore::settingKey)).toByteArray();
    return QJsonDocument::fromJson(text).array();
}

void storeEntries(const QJsonArray& entries) {
    QSettings settings;
    if (entries.isEmpty())
        settings.remove(QString::fromLatin1(FileViewStore::settingKey));
    else
        settings.setValue(QString::fromLatin1(FileViewStore::settingKey),
                          QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}

// `entries` without those for `path`.
QJsonArray without(const QJsonArray& entries, const QString& path) {
    QJsonArray kept;
    for (const QJsonValue& entry : entries)
        if (entry.toObject()["path"].toString() != path) kept.append(entry);
    return kept;
}
}  // namespace

std::optional<FileViewStore::Identity> FileViewStore::identityOf(const TabularDataset& dataset) {
    if (!dataset.fileURL || *dataset.fileURL == "-") return std::nullopt;
    // canonicalFilePath() resolves symbolic links, so a file opened through a link shares its
    // entry with the real path. It is empty for a file that does not exist, which therefore gets
    // no identity.
    const QString path = QFileInfo(QFile::decodeName(dataset.fileURL->c_str())).canonicalFilePath();
    if (path.isEmpty()) return std::nullopt;
    // Each name with its length first, so that no two header rows hash alike by where they split.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::string& header : dataset.headers) {
        // The headers "ab", "c" are hashed as "2:ab1:c" and "a", "bc" as "1:a2:bc". Without the
        // lengths both would be "abc".
        hash.addData(QByteArray::number(static_cast<qulonglong>(header.size())) + ':');
        hash.addData(QByteArrayView(header.data(), static_cast<qsizetype>(header.size())));
    }
    return Identity{path, QString::fromLatin1(hash.result().toHex())};
}

std::optional<FileView> FileViewStore::find(const Identity& identity) const {
    for (const QJsonValue& value : storedEntries()) {
        const QJsonObject entry = value.toObject();
        if (entry["path"].toString() != identity.path) continue;
        // remember() keeps one entry per path, so a different header ends the search. The outdated
        // entry stays stored until remember() or forget() removes it.
        if (entry["header"].toString() != identity.headerHash) return std::nullopt;
        return FileView::fromJson(entry["view"].toObject());
    }
    return std::nullopt;
}

void FileViewStore::remember(const Identity& identity, const FileView& view) {
    // Taking the old entry out first keeps paths unique and lets the new one move to the front.
    // For a default view, this removal is the whole change.
    QJsonArray entries = without(storedEntries(), identity.path);
    if (!view.isDefault()) {
        // With 100 other files stored, this makes 101 entries, and the loop then drops the last
        // one, which was stored longest ago.
        entries.prepend(QJsonObject{{"path", identity.path}, {"header", identity.headerHash}, {"view", view.toJson()}});
        while (entries.size() > maxFiles) entries.removeLast();
    }
    storeEntries(entries);
}

void FileViewStore::forget(const Identity& identity) { storeEntries(without(storedEntries(), identity.path)); }
