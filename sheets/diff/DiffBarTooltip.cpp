/*
 * Shows a small bubble holding a dot and two labels, and fades the whole widget through one
 * opacity effect. present() fills in the content, sizes and places the widget and animates the
 * opacity to 1; dismiss() animates it back to 0 and leaves the hiding to the animation's finished
 * handler. presented_ records the latest request, and that handler reads it to tell the end of a
 * fade-out from the end of a fade-in.
 */
#include "sheets/diff/DiffBarTooltip.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include "ui/FloatingCard.h"
#include "ui/Palette.h"

namespace {
constexpr int kHorizontalPadding = 10;
constexpr int kVerticalPadding = 5;
constexpr int kSpacing = 6;
constexpr int kDotSide = 7;
constexpr qreal kCornerRadius = 7;
constexpr int kShadowRadius = 6;
constexpr qreal kShadowOffset = 2;
constexpr qreal kShadowOpacity = 0.14;
constexpr int kFadeMs = 120;

QLabel* captionLabel(const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    Palette::setTextColor(label, color);
    return label;
}
}  // namespace

class DiffBarTooltip::Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(kDotSide, kDotSide); }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

DiffBarTooltip::DiffBarTooltip(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to the widget beneath, so the bubble does not interrupt the
    // hovering it appears over.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(this);
    // Left and right come to 8 + 10 = 18, top and bottom to 8 + 5 = 13: first the shadow's strip,
    // then the padding inside the bubble.
    row->setContentsMargins(kShadowMargin + kHorizontalPadding, kShadowMargin + kVerticalPadding,
                            kShadowMargin + kHorizontalPadding, kShadowMargin + kVerticalPadding);
    row->setSpacing(kSpacing);
    dot_ = new Dot(this);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    label_ = captionLabel(Palette::caption2Font(QFont::DemiBold), Palette::primaryText(), this);
    label_->setObjectName(QStringLiteral("tooltipLabel"));
    row->addWidget(label_);
    count_ = captionLabel(Palette::caption2Font(QFont::Normal, true), Palette::secondaryText(), this);
    count_->setObjectName(QStringLiteral("tooltipCount"));
    row->addWidget(count_);

    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
    fade_ = new QPropertyAnimation(opacity_, "opacity", this);
    fade_->setDuration(kFadeMs);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    // Both fades end here, so the flag decides. Hiding has to wait for this point, because a
    // widget hidden in dismiss() would vanish without fading.
    connect(fade_, &QPropertyAnimation::finished, this, [this] {
        if (!presented_) hide();
    });
    hide();
}

void DiffBarTooltip::present(const QColor& color, const QString& label, const QString& countText,
                             const QPoint& topLeft) {
    dot_->setColor(color);
    label_->setText(label);
    count_->setText(countText);
    // The new texts may need another width, so the size is taken again after they are set.
    resize(sizeHint());
    // The bubble, not the shadow margin around it, sits at topLeft.
    move(topLeft - QPoint(kShadowMargin, kShadowMargin));
    raise();
    show();
    presented_ = true;
    fadeTo(1);
}

void DiffBarTooltip::dismiss() {
    if (!presented_) return;
    presented_ = false;
    fadeTo(0);
}

// Starts from the opacity reached so far, so a change of direction does not jump: dismissed at
// 0.6, the bubble goes from 0.6 to 0.
void DiffBarTooltip::fadeTo(qreal opacity) {
    fade_->stop();
    fade_->setStartValue(opacity_->opacity());
    fade_->setEndValue(opacity);
    fade_->start();
}

void DiffBarTooltip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);

    paintFloatingCard(painter, bubble, {kCornerRadius, kShadowRadius, kShadowOpacity, kShadowOffset});
}
