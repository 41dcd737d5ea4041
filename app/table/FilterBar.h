// FilterBar: the strip under the toolbar that shows the column filters as chips, "column ·
// operator · value", each with a button that removes it, and "Clear Filters". Clicking a chip asks
// for it to be edited. The bar is hidden while there is no filter; the window owns the filters
// and hands them over with setFilters().
#pragma once

#include <QWidget>
#include <vector>

#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnFilter.h"

class QHBoxLayout;

// The operator as the window names it ("does not equal", "≤", …).
QString filterOperatorLabel(FilterOperator op);
// A chip's text: "carrier · equals · FedEx".
QString filterChipText(const ColumnFilter& filter, const TabularDataset* dataset);

class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(QWidget* parent = nullptr);

    void setFilters(DatasetPtr dataset, const std::vector<ColumnFilter>& filters);

signals:
    void filtersChanged(const std::vector<ColumnFilter>& filters);  // a chip removed, or all cleared
    void editRequested(int index);                                  // a chip clicked

private:
    void rebuild();

    DatasetPtr dataset_;
    std::vector<ColumnFilter> filters_;
    QHBoxLayout* chips_;
};
