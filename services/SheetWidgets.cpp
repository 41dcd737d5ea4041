// The shared pieces of the service sheets.
#include "services/SheetWidgets.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "ui/Palette.h"
#include "ui/SymbolIcon.h"

namespace SheetWidgets {

// Makes the small widgets and icons that the service sheets share, each by a function that keeps
// no state of its own. Widgets are created under the parent passed in, which owns them, so callers
// don't delete them. Colours are fixed at the time of the call.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    // Plain text keeps Qt from detecting rich text, so markup in a tool's name or tagline is shown
    // literally.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* symbol(const char* symbolName, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcon::tinted(symbolName, color, size));
    label->setFixedSize(size, size);
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void makeProminent(QPushButton* button) {
    QColor disabled = Palette::secondaryText();
    disabled.setAlphaF(0.18f);
    // This replaces the button's whole style sheet, so any styling set earlier on the button
    // itself is lost.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                         " padding: 5px 16px; }"
                                         "QPushButton:pressed { background: %2; }"
                                         "QPushButton:disabled { background: %3; color: %4; }")
                              .arg(Palette::teal().name(), Palette::teal().darker(120).name(),
                                   Palette::cssColor(disabled), Palette::cssColor(Palette::tertiaryText())));
}

QIcon drawnIcon(int size, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = qApp->devicePixelRatio();
    // The pixmap is sized in device pixels but drawn in logical ones: a size of 24 at ratio 2
    // gives 48 × 48 pixels, while `draw` still works in a 24 × 24 area.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Painting has to finish before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace SheetWidgets
