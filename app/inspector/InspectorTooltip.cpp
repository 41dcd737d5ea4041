/*
 * Shows rows of styled text in a translucent widget whose margin leaves room for the card's
 * shadow. The same row layout runs without a painter to find the height and with one to draw, so
 * measuring and painting cannot drift apart. Presenting stores the content, sizes the widget and
 * fades it in; dismissing fades it out and hides it at the end. The presented flag tells the two
 * directions apart, and the opacity carries over when one interrupts the other.
 */
#include "app/inspector/InspectorTooltip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/inspector/InspectorTextWrap.h"
#include "ui/FloatingCard.h"

namespace {
constexpr int shadowMargin = 12;  // room around the card for its shadow
constexpr qreal insetH = 10;
constexpr qreal insetV = 7;
constexpr qreal rowSpacing = 3;
constexpr qreal dotSize = 7;

qreal widthOf(const InspectorTooltipSpan& span) { return QFontMetricsF(span.font).horizontalAdvance(span.text); }

}  // namespace

QStringList InspectorTooltipContent::texts() const {
    QStringList all;
    for (const InspectorTooltipRow& row : rows) {
        for (const auto& span : row.leading) all << span.text;
        for (const auto& span : row.trailing) all << span.text;
    }
    return all;
}

InspectorTooltip::InspectorTooltip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
    fade_.setEasingCurve(QEasingCurve::OutCubic);
    fade_.setDuration(120);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toReal();
        update();
    });
    // The one animation serves both directions, so its end hides the widget only if it was fading
    // out.
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        if (!presented_) hide();
    });
}

void InspectorTooltip::present(const InspectorTooltipContent& content, const QRect& cardGeometry, int offsetUp) {
    content_ = content;
    offsetUp_ = offsetUp;
    // Needs content_ and offsetUp_ already stored, because the height is measured from the rows.
    follow(cardGeometry);
    raise();
    // When the tooltip is already shown or fading in, only its content and place change and the
    // fade is left to run. During a fade-out it turns back from the current opacity, for example
    // from 0.4 up to 1, without a jump.
    if (!presented_) {
        presented_ = true;
        fade_.stop();
        fade_.setStartValue(opacity_);
        fade_.setEndValue(1.0);
        fade_.start();
        show();
    }
    update();
}

// A card at x 20 and 260 wide gives a visible tooltip 252 wide from x 24; the widget itself starts
// at 12 and is 276 wide, to hold 12 of shadow on either side. The height is measured anew because
// another width may wrap the text differently.
void InspectorTooltip::follow(const QRect& cardGeometry) {
    const qreal width = cardGeometry.width() - 8;
    const qreal contentHeight = layoutRows(nullptr, QRectF(0, 0, width - 2 * insetH, 0));
    const int height = static_cast<int>(std::ceil(contentHeight + 2 * insetV));
    setGeometry(cardGeometry.x() + 4 - shadowMargin, cardGeometry.y() - offsetUp_ - shadowMargin,
                static_cast<int>(width) + 2 * shadowMargin, height + 2 * shadowMargin);
}

void InspectorTooltip::dismiss(bool animated) {
    // A fade-out in progress passes this test, since the widget is still visible, so an unanimated
    // call can cut it short.
    if (!presented_ && !isVisible()) return;
    presented_ = false;
    fade_.stop();
    if (!animated) {
        // Leaves the next presentation to start its fade from 0.
        opacity_ = 0;
        hide();
        return;
    }
    fade_.setStartValue(opacity_);
    fade_.setEndValue(0.0);
    fade_.start();
}

// Only the left, top and right edges of the area count, which is why measuring can pass a height
// of 0. The width has to be the same in both passes, or the text would wrap to a height the widget
// was not given.
qreal InspectorTooltip::layoutRows(QPainter* painter, const QRectF& area) const {
    qreal y = area.top();
    for (std::size_t r = 0; r < content_.rows.size(); ++r) {
        const InspectorTooltipRow& row = content_.rows[r];
        if (r > 0) y += rowSpacing;

        // Trailing spans keep their natural width; the leading ones take what is left.
        qreal trailingWidth = 0;
        for (const auto& span : row.trailing) trailingWidth += widthOf(span);
        if (!row.trailing.empty()) trailingWidth += row.spacing * static_cast<qreal>(row.trailing.size() - 1);
        qreal x = area.left();
        // In an area from 0 to 232, trailing spans of 50 and 40 with spacing 8 take 98. With a gap
        // of 4 the leading spans end at 130 and the trailing ones start at 134.
        const qreal leadingEnd = area.right() - (row.trailing.empty() ? 0 : trailingWidth + row.minimumGap);
        if (row.dot) x += dotSize + row.spacing;

        struct Placed {
            QRectF box;
            QStringList lines;
            const InspectorTooltipSpan* span;
        };
        std::vector<Placed> placed;
        qreal height = row.dot ? dotSize : 0;
        for (std::size_t i = 0; i < row.leading.size(); ++i) {
            const auto& span = row.leading[i];
            const bool last = i + 1 == row.leading.size();
            // Earlier leading spans keep their natural width and one line; only the last is
            // fitted, to a width of 0 if nothing is left.
            const qreal width = last ? std::max<qreal>(leadingEnd - x, 0) : widthOf(span);
            QStringList lines = last
                                    ? InspectorTextWrap::wrapLines(span.text, span.font, width, row.lastLeadingMaxLines)
                                    : QStringList{span.text};
            const qreal lineHeight = QFontMetricsF(span.font).height();
            placed.push_back({QRectF(x, y, width, lineHeight * static_cast<qreal>(lines.size())), lines, &span});
            height = std::max(height, placed.back().box.height());
            x += width + row.spacing;
        }
        qreal trailingX = area.right() - trailingWidth;
        for (const auto& span : row.trailing) {
            const qreal width = widthOf(span);
            const qreal lineHeight = QFontMetricsF(span.font).height();
            placed.push_back({QRectF(trailingX, y, width, lineHeight), {span.text}, &span});
            height = std::max(height, lineHeight);
            trailingX += width + row.spacing;
        }

        if (painter) {
            if (row.dot) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(*row.dot);
                const qreal dotTop = row.alignTop ? y : y + (height - dotSize) / 2;
                painter->drawEllipse(QRectF(area.left(), dotTop, dotSize, dotSize));
            }
            for (const Placed& item : placed) {
                QRectF box = item.box;
                // Centring has to wait until here, because the row's height is known only after
                // every span is placed.
                if (!row.alignTop) box.moveTop(y + (height - box.height()) / 2);
                painter->setFont(item.span->font);
                painter->setPen(item.span->color);
                const qreal lineHeight = box.height() / static_cast<qreal>(std::max<qsizetype>(item.lines.size(), 1));
                for (qsizetype l = 0; l < item.lines.size(); ++l) {
                    painter->drawText(
                        QRectF(box.left(), box.top() + lineHeight * static_cast<qreal>(l), box.width() + 1, lineHeight),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.lines[l]);
                }
            }
        }
        y += height;
    }
    return y - area.top();
}

void InspectorTooltip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const QRectF card = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);

    paintFloatingCard(painter, card, FloatingCardStyle{});

    layoutRows(&painter, card.adjusted(insetH, insetV, -insetH, -insetV));
}
