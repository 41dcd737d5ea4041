// DiffBarTooltip: the floating label over the diff sheet's proportion bar while a segment is
// hovered: a dot in the segment's colour, the segment's label, and "N rows (x.x%)". It floats
// above its parent's other children, never takes the pointer, and fades in and out.
#pragma once

#include <QColor>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

class DiffBarTooltip : public QWidget {
    Q_OBJECT
public:
    explicit DiffBarTooltip(QWidget* parent);

    // Shows the given segment with its top-left corner at `topLeft` (parent coordinates) and
    // fades in; `countText` is "N rows (x.x%)".
    void present(const QColor& color, const QString& label, const QString& countText, const QPoint& topLeft);
    // Fades out and hides.
    void dismiss();
    // Whether the tooltip is shown or fading in (not fading out).
    bool isPresented() const { return presented_; }

    // The space the bubble's shadow takes around it, on each side.
    static constexpr int kShadowMargin = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fadeTo(qreal opacity);

    class Dot;
    Dot* dot_ = nullptr;       // the 7 × 7 dot in the segment's colour
    QLabel* label_ = nullptr;  // the segment's label, caption2 semibold
    QLabel* count_ = nullptr;  // "N rows (x.x%)", caption2 monospaced, secondary colour
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QPropertyAnimation* fade_ = nullptr;
    bool presented_ = false;
};
