// How the diff sheet shows each kind of reported key: its colour, its label key and its badge.
// The pills, the proportion bar and the item list all take these from here.
#pragma once

#include <QColor>
#include <QString>

#include "analysis/diff/DiffRowKind.h"

namespace DiffKindStyle {
QColor color(DiffRowKind kind);          // added green, removed red, modified orange
const char* labelKey(DiffRowKind kind);  // "diff.added", "diff.removed", "diff.modified"
QString badgeText(DiffRowKind kind);     // the raw value in upper case: ADDED, REMOVED, MODIFIED
}  // namespace DiffKindStyle
