// Badge: a short label, optionally with an icon, on a tinted rounded rectangle or capsule. Used
// for the welcome screen's feature badges and the status bar's format badge.
#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

class QLabel;

class Badge : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor tint;               // text and icon colour; the fill is this colour at fillOpacity
        qreal fillOpacity = 0.12;  // 0…1
        qreal cornerRadius = -1;   // points; negative draws a capsule
        int horizontalPadding = 12;
        int verticalPadding = 6;
        QFont font;
        int iconSize = 0;  // pixels; 0: a little under the font's line height
    };

    Badge(const QString& text, const QIcon& icon, const Style& style, QWidget* parent = nullptr);
    // A badge whose symbol is drawn in the tint colour at the style's icon size.
    Badge(const QString& text, const char* symbolName, const Style& style, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;             // colours, shape and padding
    QLabel* text_ = nullptr;  // the label text, owned by the layout
};
