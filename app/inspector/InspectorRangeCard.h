// InspectorRangeCard: the inspector card with the column's bounds: text bounds for text columns,
// and minimum, maximum, mean and median for columns with numbers.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "app/inspector/InspectorCard.h"
#include "engine/operations/ColumnStats.h"

class InspectorRangeCard : public InspectorCard {
    Q_OBJECT
public:
    explicit InspectorRangeCard(QWidget* parent);

    void setStats(const ColumnStats& stats);
    // Label and value of each shown row, top to bottom.
    const QList<QPair<QString, QString>>& rows() const { return rows_; }
    // True when the statistics have a bound to show.
    static bool appliesTo(const ColumnStats& stats) { return stats.minNumeric || stats.minString; }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& content) override;

private:
    QList<QPair<QString, QString>> rows_;  // (label, value) per stat row
};
