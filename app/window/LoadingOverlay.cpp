// The dimming layer and its centred card (padding 20, corner radius 12).
#include "app/window/LoadingOverlay.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ui/Palette.h"

namespace {
// The card: a rounded rectangle in the window colour, nearly opaque like a material.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Only the rounded shape is filled, so the dimmed overlay stays visible around the card's
    // corners.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::windowBackground();
        fill.setAlphaF(0.94f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};
}  // namespace

LoadingOverlay::LoadingOverlay(QWidget* parent) : CoveringOverlay(parent) {
    setObjectName(QStringLiteral("loadingOverlay"));
    auto* centre = new QGridLayout(this);
    panel_ = new Card(this);
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto* busy = new QProgressBar(panel_);
    busy->setObjectName(QStringLiteral("loadingProgress"));
    // Equal limits of 0 put a QProgressBar into its busy mode. This is the state until
    // setProgress() gets a share, and again whenever it gets none.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(120, 8);
    progress_ = busy;
    auto* label = new QLabel(QStringLiteral("Indexing…"), panel_);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(busy, 0, Qt::AlignHCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    // The centre alignment keeps the card at its preferred size; without it the grid cell would
    // stretch the card across the whole overlay.
    centre->addWidget(panel_, 0, 0, Qt::AlignCenter);
}

void LoadingOverlay::setProgress(std::optional<double> share) {
    if (!share) {
        progress_->setRange(0, 0);
        return;
    }
    // The bar counts in whole thousandths, so a share of 0.4567 shows as 456, the fraction being
    // cut off. The share must lie in 0…1: QProgressBar ignores a value outside its range.
    progress_->setRange(0, 1000);
    progress_->setValue(static_cast<int>(*share * 1000));
}

void LoadingOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // 255 * 0.18 is 45.9, which rounds to an alpha of 46.
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.18)));
}

// The overlay swallows the pointer so nothing below it reacts while a load runs.
void LoadingOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void LoadingOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void LoadingOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
// A QWidget ignores wheel events by default, and an ignored one travels on to the parent widget.
// Accepting it ends that path, so the content does not scroll during a load.
void LoadingOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }
