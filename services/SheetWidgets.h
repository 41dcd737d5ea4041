// SheetWidgets: the small pieces the service sheets (feedback, more tools, privacy) are built
// from: styled and symbol labels, a divider, the prominent button and icons drawn in code.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <functional>

class QFont;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QWidget;

namespace SheetWidgets {
// A word-wrapped label in `font` and `color`.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
// The symbol `symbolName` tinted in `color`, `size` pixels square.
QLabel* symbol(const char* symbolName, const QColor& color, int size, QWidget* parent);
// A thin horizontal line between sections.
QFrame* divider(QWidget* parent);
// The main action's look: white text on the teal accent, greyed while disabled.
void makeProminent(QPushButton* button);
// An icon `size` pixels square painted by `draw` on a transparent background.
QIcon drawnIcon(int size, const std::function<void(QPainter&)>& draw);
}  // namespace SheetWidgets
