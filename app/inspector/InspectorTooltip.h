// InspectorTooltip: the floating card the inspector shows over a hovered bar or segment. It is a
// sibling of the cards, raised above them, so it may cover the card above the one it explains;
// it never takes pointer events, so the bars beneath keep their hover.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>
#include <vector>

struct InspectorTooltipSpan {
    QString text;  // shown as it stands
    QFont font;    // its font
    QColor color;  // its colour
};

// One line of the tooltip: an optional dot, spans from the leading edge, flexible space and spans
// at the trailing edge. The last leading span takes the width that is left and may wrap.
struct InspectorTooltipRow {
    std::optional<QColor> dot;                   // a 7 × 7 circle before the leading spans
    std::vector<InspectorTooltipSpan> leading;   // left to right from the leading edge
    std::vector<InspectorTooltipSpan> trailing;  // left to right, ending at the trailing edge
    qreal spacing = 6;                           // between neighbouring items
    qreal minimumGap = 8;                        // least flexible space before the trailing spans
    int lastLeadingMaxLines = 1;                 // lines the last leading span may take
    bool alignTop = false;                       // items aligned at the top rather than centred
};

struct InspectorTooltipContent {
    std::vector<InspectorTooltipRow> rows;  // top to bottom, 3 apart

    // Every span's text, row by row, leading before trailing (for tests and accessibility).
    QStringList texts() const;
};

class InspectorTooltip : public QWidget {
    Q_OBJECT
public:
    explicit InspectorTooltip(QWidget* parent);

    // Shows `content` over the card at `cardGeometry` (parent coordinates): 4 in from its sides,
    // its top `offsetUp` above the card's top. Fades in when it was hidden.
    void present(const InspectorTooltipContent& content, const QRect& cardGeometry, int offsetUp);
    // Follows the card when it moves or resizes.
    void follow(const QRect& cardGeometry);
    // Fades out, or disappears at once when `animated` is false.
    void dismiss(bool animated);

    bool isPresented() const { return presented_; }
    const InspectorTooltipContent& content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays out (and with a painter, draws) the rows in `area`; returns the height they take.
    qreal layoutRows(QPainter* painter, const QRectF& area) const;

    InspectorTooltipContent content_;  // what is shown
    int offsetUp_ = 0;                 // distance of the tooltip's top above the card's top
    bool presented_ = false;           // shown or fading in, as opposed to fading out or hidden
    qreal opacity_ = 0;                // current fade
    QVariantAnimation fade_;           // fades opacity_
};
