// Divider lines in the palette's separator colour.
#include "ui/Divider.h"

#include "ui/Palette.h"

namespace Divider {
QFrame* make(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    // A plain frame line is drawn in the WindowText colour, so that role carries the separator
    // colour. It is read once, when the line is made.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, Palette::separator());
    line->setPalette(palette);
    return line;
}
}  // namespace Divider
