// ColumnInspectorView: the panel beside the table that profiles the selected column. While the
// column's statistics are being computed, a busy mark turns beside the title.
#pragma once

#include <vector>

#include "engine/operations/ColumnFilter.h"

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "engine/operations/ColumnStats.h"

class BusyIndicator;
class CompletenessBar;
class HistogramChart;
class InspectorHeaderBadge;
class InspectorMetricTile;
class InspectorRangeCard;
class QComboBox;
class TopValuesList;

class ColumnInspectorView : public QWidget {
    Q_OBJECT
public:
    explicit ColumnInspectorView(QWidget* parent = nullptr);
    ~ColumnInspectorView() override;

    void setState(const std::optional<ColumnStats>& stats, const std::vector<std::string>& headers,
                  std::optional<int> selectedColumn);
    // Shows the busy mark while newer statistics are being computed.
    void setBusy(bool busy);

    // The panel's parts, for tests and screenshots.
    bool showsEmptyState() const;  // no statistics: the select prompt shows
    QComboBox* picker() const;     // the column picker; hidden without headers
    BusyIndicator* busyIndicator() const;
    InspectorHeaderBadge* headerBadge() const;
    QList<InspectorMetricTile*> metricTiles() const;  // non-null, null %, unique, total
    CompletenessBar* completenessBar() const;
    InspectorRangeCard* rangeCard() const;   // hidden without bounds
    HistogramChart* histogramChart() const;  // hidden without bins
    TopValuesList* topValuesList() const;

    QSize sizeHint() const override;

signals:
    void selectColumnRequested(int column);  // the column picker changed
    // A top value or a histogram bar was clicked: filter the shown column by it.
    void filterRequested(const std::vector<ColumnFilter>& filters);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
