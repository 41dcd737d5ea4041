// FilterPopover: fields follow the chosen operator; the filter is checked as it is typed.
#include "app/table/FilterPopover.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/table/FilterBar.h"
#include "ui/Localization.h"

FilterPopover::FilterPopover(const TabularDataset& dataset, const ColumnFilter& initial, QWidget* parent)
    : QDialog(parent), column_(initial.column) {
    setObjectName(QStringLiteral("filterPopover"));
    const auto position = static_cast<std::size_t>(initial.column);
    type_ = position < dataset.columnTypes.size() ? dataset.columnTypes[position] : ColumnType::string;
    const QString name =
        position < dataset.headers.size() ? QString::fromStdString(dataset.headers[position]) : QString();
    setWindowTitle(Localization::format("filters.title", {name}));

    operators_ = filterOperatorsFor(type_);
    operator_ = new QComboBox(this);
    operator_->setObjectName(QStringLiteral("filterOperator"));
    for (const FilterOperator op : operators_) operator_->addItem(filterOperatorLabel(op));
    value_ = new QLineEdit(this);
    value_->setObjectName(QStringLiteral("filterValue"));
    value_->setPlaceholderText(Localization::text("filters.value"));
    upperValue_ = new QLineEdit(this);
    upperValue_->setObjectName(QStringLiteral("filterUpperValue"));
    upperValue_->setPlaceholderText(Localization::text("filters.upper_value"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    apply_ = buttons->addButton(Localization::text("filters.apply"), QDialogButtonBox::AcceptRole);
    apply_->setObjectName(QStringLiteral("filterApply"));
    apply_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QHBoxLayout();
    fields->addWidget(operator_);
    fields->addWidget(value_, 1);
    fields->addWidget(upperValue_, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(fields);
    column->addWidget(buttons);

    const auto found = std::find(operators_.begin(), operators_.end(), initial.op);
    operator_->setCurrentIndex(found == operators_.end() ? 0 : static_cast<int>(found - operators_.begin()));
    if (initial.op == FilterOperator::oneOf) {
        QStringList values;
        for (const std::string& value : initial.values) values << QString::fromStdString(value);
        value_->setText(values.join(QStringLiteral(", ")));
    } else {
        value_->setText(QString::fromStdString(initial.value));
    }
    upperValue_->setText(QString::fromStdString(initial.upperValue));
    connect(operator_, &QComboBox::currentIndexChanged, this, &FilterPopover::updateFields);
    connect(value_, &QLineEdit::textChanged, this, &FilterPopover::updateFields);
    connect(upperValue_, &QLineEdit::textChanged, this, &FilterPopover::updateFields);
    updateFields();
}

std::optional<ColumnFilter> FilterPopover::filter() const {
    ColumnFilter filter;
    filter.column = column_;
    filter.op = operators_[static_cast<std::size_t>(std::max(operator_->currentIndex(), 0))];
    if (filter.op == FilterOperator::oneOf) {
        for (const QString& value : value_->text().split(QLatin1Char(','))) {
            filter.values.push_back(value.trimmed().toStdString());
        }
    } else if (!filterOperatorTakesNoValue(filter.op)) {
        filter.value = value_->text().toStdString();
        if (filterOperatorTakesRange(filter.op)) filter.upperValue = upperValue_->text().toStdString();
    }
    if (columnFilterProblem(filter, type_)) return std::nullopt;
    return filter;
}

void FilterPopover::updateFields() {
    const FilterOperator op = operators_[static_cast<std::size_t>(std::max(operator_->currentIndex(), 0))];
    value_->setVisible(!filterOperatorTakesNoValue(op));
    value_->setPlaceholderText(op == FilterOperator::oneOf ? Localization::text("filters.one_of_hint")
                                                           : Localization::text("filters.value"));
    upperValue_->setVisible(filterOperatorTakesRange(op));
    apply_->setEnabled(filter().has_value());
}
