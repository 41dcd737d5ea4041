// InspectorHeaderBadge: the top of the inspector's cards: the column name (up to two lines), a
// capsule with the detected type and, for identifiers with leading zeros, a zero-preserved mark
// (beside the capsule, or below it when the panel is too narrow for both).
#pragma once

#include <QIcon>
#include <QWidget>

#include "engine/operations/ColumnStats.h"

class InspectorHeaderBadge : public QWidget {
    Q_OBJECT
public:
    explicit InspectorHeaderBadge(QWidget* parent);

    void setStats(const ColumnStats& stats);
    const QString& name() const { return name_; }
    const QString& typeText() const { return typeText_; }
    bool showsZeroPreserved() const { return zeroPreserved_; }
    // Where the zero-preserved mark goes at `width`: beside the type capsule when it fits there
    // whole, otherwise on a row of its own below it, so it is never cut.
    QRectF zeroPreservedRect(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Height of the name's lines at `width`.
    qreal nameHeight(int width) const;

    QString name_;                // column name
    QString typeText_;            // the type's display text
    QIcon typeIcon_;              // the type's icon
    bool zeroPreserved_ = false;  // leading zeros were found
};
