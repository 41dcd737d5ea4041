/*
 * Maps a kind of changed row to its colour, its localisation key and its upper-case badge text, by
 * three independent functions that keep no state.
 */
#include "sheets/DiffKindStyle.h"

#include "ui/Palette.h"

namespace DiffKindStyle {
QColor color(DiffRowKind kind) {
    switch (kind) {
    case DiffRowKind::added: return Palette::green();
    case DiffRowKind::removed: return Palette::red();
    case DiffRowKind::modified: return Palette::orange();
    }
    // Reached only by a value that none of the cases names.
    return Palette::secondaryText();
}

const char* labelKey(DiffRowKind kind) {
    switch (kind) {
    case DiffRowKind::added: return "diff.added";
    case DiffRowKind::removed: return "diff.removed";
    case DiffRowKind::modified: return "diff.modified";
    }
    return "";
}

QString badgeText(DiffRowKind kind) {
    const std::string_view raw = rawValue(kind);
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())).toUpper();
}
}  // namespace DiffKindStyle
