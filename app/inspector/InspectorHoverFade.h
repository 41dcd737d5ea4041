// InspectorHoverFade: the short ease-out transition the inspector's cards run when the hovered
// element changes. A card keeps the hover state it came from and the one it goes to and mixes
// their looks by progress().
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantAnimation>

class QWidget;

class InspectorHoverFade : public QObject {
    Q_OBJECT
public:
    // Repaints `target` on every step of a transition.
    explicit InspectorHoverFade(QWidget* target);

    // Starts a transition from 0 to 1 over `durationMs` milliseconds, eased out.
    void start(int durationMs);
    // Ends any transition at once (progress 1).
    void finish();
    // 0 at the start of a transition, 1 at its end and at rest.
    qreal progress() const { return progress_; }

    static qreal mix(qreal from, qreal to, qreal t) { return from + (to - from) * t; }
    static QColor mix(const QColor& from, const QColor& to, qreal t);

private:
    QVariantAnimation animation_;  // drives progress_
    qreal progress_ = 1;           // eased position of the running transition
};
