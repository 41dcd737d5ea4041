/*
 * Runs a progress value from 0 to 1 and repaints the target widget at each step; the widget reads
 * the value while painting and mixes its old and new look with it.
 */
#include "app/inspector/InspectorHoverFade.h"

#include <QWidget>

InspectorHoverFade::InspectorHoverFade(QWidget* target) : QObject(target) {
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this, target](const QVariant& value) {
        progress_ = value.toReal();
        target->update();
    });
}

void InspectorHoverFade::start(int durationMs) {
    // start() has no effect on a running animation, so it is stopped first to begin again from 0.
    animation_.stop();
    progress_ = 0;
    animation_.setDuration(durationMs);
    animation_.start();
}

void InspectorHoverFade::finish() {
    // Requests no repaint; the caller has to update the widget.
    animation_.stop();
    progress_ = 1;
}

QColor InspectorHoverFade::mix(const QColor& from, const QColor& to, qreal t) {
    // Alpha is mixed like the colour channels, so a colour can also fade in from transparent.
    return QColor::fromRgbF(
        static_cast<float>(mix(from.redF(), to.redF(), t)), static_cast<float>(mix(from.greenF(), to.greenF(), t)),
        static_cast<float>(mix(from.blueF(), to.blueF(), t)), static_cast<float>(mix(from.alphaF(), to.alphaF(), t)));
}
