// Follows the parent's size through an event filter on the parent.
#include "ui/CoveringOverlay.h"

#include <QEvent>

CoveringOverlay::CoveringOverlay(QWidget* parent) : QWidget(parent) {
    Q_ASSERT(parent);
    // The filter is what brings the parent's resize events to eventFilter(); the parent must not
    // be null, as its rectangle is read next.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

void CoveringOverlay::setActive(bool active) {
    if (active) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    setVisible(active);
}

bool CoveringOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The parent already has its new size when this event arrives. The event is only observed, so
    // the parent still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
