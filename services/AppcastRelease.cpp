// Decoding the release feed and comparing versions.
#include "services/AppcastRelease.h"

#include <QStringList>
#include <algorithm>

#include "services/JsonFields.h"

// Turns the feed's JSON bytes into a release record and ranks two version strings. Decoding is all
// or nothing: the fields are read into a local record that is returned only when every read
// succeeds. The comparison shares no state with the decoder.
std::optional<AppcastRelease> AppcastRelease::decode(const QByteArray& json) {
    const JsonDocument document(json);
    if (!document.isValid()) return std::nullopt;
    const JsonFields fields(document.root());
    AppcastRelease release;
    const bool readable = fields.isObject() && fields.requiredString("version", release.version) &&
                          fields.requiredString("dmgUrl", release.dmgUrl) &&
                          fields.optionalInteger("build", release.build) &&
                          fields.optionalString("releaseNotes", release.releaseNotes);
    if (!readable) return std::nullopt;
    return release;
}

namespace {
// The decimal value of `piece`, or 0 when it is not a whole decimal integer that fits.
qint64 versionPiece(const QString& piece) {
    // The sign is skipped by adding a bool to begin(), so "-5" is checked from the "5" on.
    // isEmpty() is tested first because piece[0] needs a character.
    const bool digitsOnly =
        !piece.isEmpty() && std::all_of(piece.begin() + (piece[0] == u'+' || piece[0] == u'-'), piece.end(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digitsOnly) return 0;
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok, 10);
    return ok ? value : 0;
}
}  // namespace

int compareSemanticVersion(const QString& a, const QString& b) {
    const QStringList left = a.split(u'.', Qt::SkipEmptyParts);
    const QStringList right = b.split(u'.', Qt::SkipEmptyParts);
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        // For "1.2" against "1.2.1" the third step compares 0 with 1 and gives -1.
        const qint64 l = i < left.size() ? versionPiece(left[i]) : 0;
        const qint64 r = i < right.size() ? versionPiece(right[i]) : 0;
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}
