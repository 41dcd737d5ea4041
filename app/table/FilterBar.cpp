// FilterBar: chips are rebuilt whenever the filters change; there are only ever a few.
#include "app/table/FilterBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include "ui/Localization.h"

// Turns column filters into a row of chips and reports clicks as signals, without changing its own
// filters. setFilters() stores the dataset and the list, and rebuild() makes the chips anew,
// taking each text from filterChipText(), which gets the operator's wording from
// filterOperatorLabel(). The remove and clear buttons emit the list as it would become; the chips
// follow when that list comes back through setFilters(). Each chip holds an index into filters_,
// which stays right because a changed list always rebuilds the chips.
QString filterOperatorLabel(FilterOperator op) {
    switch (op) {
        case FilterOperator::equals: return Localization::text("filter.op.equals");
        case FilterOperator::notEquals: return Localization::text("filter.op.not_equals");
        case FilterOperator::contains: return Localization::text("filter.op.contains");
        case FilterOperator::notContains: return Localization::text("filter.op.not_contains");
        case FilterOperator::startsWith: return Localization::text("filter.op.starts_with");
        case FilterOperator::endsWith: return Localization::text("filter.op.ends_with");
        case FilterOperator::matches: return Localization::text("filter.op.matches");
        case FilterOperator::isEmpty: return Localization::text("filter.op.empty");
        case FilterOperator::isNotEmpty: return Localization::text("filter.op.not_empty");
        case FilterOperator::oneOf: return Localization::text("filter.op.one_of");
        case FilterOperator::less: return Localization::text("filter.op.lt");
        case FilterOperator::lessOrEqual: return Localization::text("filter.op.le");
        case FilterOperator::greater: return Localization::text("filter.op.gt");
        case FilterOperator::greaterOrEqual: return Localization::text("filter.op.ge");
        case FilterOperator::between: return Localization::text("filter.op.between");
        case FilterOperator::notBetween: return Localization::text("filter.op.not_between");
    }
    // Reached only by a value that is none of the operators above. Without a default case, a
    // compiler that checks enum switches can point out an operator that has no label yet.
    return {};
}

QString filterChipText(const ColumnFilter& filter, const TabularDataset* dataset) {
    const auto column = static_cast<std::size_t>(filter.column);
    // A null dataset or a column outside the headers gives the column's number, so the chip still
    // says which column it means. The sign is tested before the index is used, as the cast turns a
    // negative column into a huge one.
    const QString name = dataset && filter.column >= 0 && column < dataset->headers.size()
                             ? QString::fromStdString(dataset->headers[column])
                             : QString::number(filter.column);
    QString text = name + QStringLiteral(" · ") + filterOperatorLabel(filter.op);
    // Stops before the separator, so an operator without a value leaves no trailing dot.
    if (filterOperatorTakesNoValue(filter.op)) return text;
    if (filter.op == FilterOperator::oneOf) {
        // A checklist can choose hundreds of values: the chip names the first few.
        constexpr std::size_t named = 5;
        QStringList values;
        for (std::size_t i = 0; i < filter.values.size() && i < named; ++i) {
            const QString value = QString::fromStdString(filter.values[i]);
            values << (value.isEmpty() ? QStringLiteral("\u2205") : value);  // ∅: the empty cells
        }
        // With 8 values the chip names 5, and the last entry counts the other 3.
        if (filter.values.size() > named)
            values << Localization::format("filters.more_values", {QString::number(filter.values.size() - named)});
        return text + QStringLiteral(" · ") + values.join(QStringLiteral(", "));
    }
    text += QStringLiteral(" · ") + QString::fromStdString(filter.value);
    // Bounds 10 and 20 read as "10 – 20" after the operator.
    if (filterOperatorTakesRange(filter.op)) {
        text += QStringLiteral(" – ") + QString::fromStdString(filter.upperValue);
    }
    return text;
}

FilterBar::FilterBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("filterBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    // The chips have a layout of their own, so rebuild() can empty it without touching the stretch
    // and the clear button.
    chips_ = new QHBoxLayout();
    chips_->setSpacing(6);
    row->addLayout(chips_);
    row->addStretch(1);
    auto* clear = new QPushButton(Localization::text("filters.clear"), this);
    clear->setObjectName(QStringLiteral("clearFiltersButton"));
    clear->setFlat(true);
    connect(clear, &QPushButton::clicked, this, [this] { emit filtersChanged({}); });
    row->addWidget(clear);
    // Hidden from the start, because a first setFilters() call that matches the empty initial
    // state returns before rebuild() sets the visibility.
    hide();
}

void FilterBar::setFilters(DatasetPtr dataset, const std::vector<ColumnFilter>& filters) {
    if (dataset == dataset_ && filters == filters_) return;
    dataset_ = std::move(dataset);
    filters_ = filters;
    rebuild();
}

void FilterBar::rebuild() {
    // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
    // both are deleted.
    while (QLayoutItem* item = chips_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int index = 0; index < static_cast<int>(filters_.size()); ++index) {
        auto* chip = new QWidget(this);
        chip->setObjectName(QStringLiteral("filterChip"));
        auto* parts = new QHBoxLayout(chip);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(0);
        auto* label = new QToolButton(chip);
        label->setObjectName(QStringLiteral("filterChipEdit"));
        label->setText(filterChipText(filters_[static_cast<std::size_t>(index)], dataset_.get()));
        label->setAutoRaise(true);
        connect(label, &QToolButton::clicked, this, [this, index] { emit editRequested(index); });
        auto* remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("filterChipRemove"));
        remove->setText(QStringLiteral("×"));
        remove->setToolTip(Localization::text("filters.remove"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, index] {
            // Edits a copy: were filters_ changed here, setFilters() would find the returned list
            // equal to its own and skip the rebuild.
            std::vector<ColumnFilter> remaining = filters_;
            remaining.erase(remaining.begin() + index);
            emit filtersChanged(remaining);
        });
        parts->addWidget(label);
        parts->addWidget(remove);
        chips_->addWidget(chip);
    }
    setVisible(!filters_.empty());
}
