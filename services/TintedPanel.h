// TintedPanel: a rounded rectangle filled with a colour at low opacity, optionally outlined in
// the same colour: the feedback banners and the more-tools tiles. Children are laid out inside.
#pragma once

#include <QColor>
#include <QWidget>

class TintedPanel : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor tint;               // fill and border colour, at the opacities below
        qreal fillOpacity = 0.12;  // 0…1
        qreal borderOpacity = 0;   // 0…1; 0 draws no border
        qreal cornerRadius = 8;    // points
    };

    TintedPanel(const Style& style, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;  // colours and shape
};
