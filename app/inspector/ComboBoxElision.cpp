// Paints a combo box as QComboBox does, with the label elided to the edit field's width.
#include "app/inspector/ComboBoxElision.h"

#include <QComboBox>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace ComboBoxElision {
namespace {
// Builds the option by hand from the box's public getters. Painting and measuring both use it, so
// the label is measured with the same frame and settings it is drawn with.
QStyleOptionComboBox styleOption(const QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.currentText = box->currentText();
    option.currentIcon = box->itemIcon(box->currentIndex());
    option.iconSize = box->iconSize();
    option.subControls = QStyle::SC_All;
    if (box->hasFocus() && !box->isEditable()) option.state |= QStyle::State_Selected;
    return option;
}

class Painter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true keeps the event from QComboBox::paintEvent, which would otherwise draw the
    // uncut label over this one. An editable box falls through, since its text is shown by its
    // line edit.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QComboBox*>(watched);
        if (!box || event->type() != QEvent::Paint || box->isEditable()) return false;
        QStylePainter painter(box);
        painter.setPen(box->palette().color(QPalette::Text));
        QStyleOptionComboBox option = styleOption(box);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // Changed only for the label; the frame and arrow above were drawn from the plain option.
        option.currentText = displayedText(box);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return true;
    }
};
}  // namespace

// The box is both the filter's parent and its target, so the filter is deleted with it.
void install(QComboBox* box) { box->installEventFilter(new Painter(box)); }

QString displayedText(const QComboBox* box) {
    const QStyleOptionComboBox option = styleOption(box);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    // The style draws the label one pixel in from each side of the field.
    return box->fontMetrics().elidedText(box->currentText(), Qt::ElideRight, field.width() - 2);
}
}  // namespace ComboBoxElision
