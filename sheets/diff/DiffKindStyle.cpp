/*
 * Turns a DiffRowKind into its colour, label key and badge text by a switch, a table and its raw
 * value, and keeps no state.
 */
#include "sheets/diff/DiffKindStyle.h"

#include "ui/Palette.h"

namespace DiffKindStyle {
QColor color(DiffRowKind kind) {
    switch (kind) {
        case DiffRowKind::added: return Palette::green();
        case DiffRowKind::removed: return Palette::red();
        case DiffRowKind::modified: return Palette::orange();
    }
    return Palette::secondaryText();
}

const char* labelKey(DiffRowKind kind) {
    // The enum's value is the index, so the entries must stay in the enumerators' order.
    static constexpr const char* keys[] = {"diff.added", "diff.removed", "diff.modified"};  // by DiffRowKind
    return keys[static_cast<std::size_t>(kind)];
}

QString badgeText(DiffRowKind kind) {
    const std::string_view raw = rawValue(kind);
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())).toUpper();
}
}  // namespace DiffKindStyle
