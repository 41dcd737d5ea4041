// FilterPopover: fields follow the chosen operator; the filter is checked as it is typed.
#include "app/table/FilterPopover.h"

#include <algorithm>
#include <set>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/table/FilterBar.h"
#include "ui/Localization.h"
#include "ui/runs/RunManager.h"

namespace {
// Builds a dialog that edits one column's filter and enables Apply only while filter() yields one.
// updateFields() is the hub: edits of the operator, the values or the checks end there, and it
// picks the widgets to show. Choosing "one of" with a counter set starts countValues(), whose
// result arrives in showValues(), which fills the checklist and calls updateFields() again.
// values_ records how far that has come and decides whether filter() reads the checks or the typed
// text.
constexpr int valueColumn = 0;  // the checklist's columns
constexpr int countColumn = 1;
}  // namespace

FilterPopover::FilterPopover(const TabularDataset& dataset, const ColumnFilter& initial, QWidget* parent)
    : QDialog(parent), column_(initial.column) {
    setObjectName(QStringLiteral("filterPopover"));
    const auto position = static_cast<std::size_t>(initial.column);
    // A column with no recorded type is treated as text.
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

    checklist_ = new QWidget(this);
    valueSearch_ = new QLineEdit(checklist_);
    valueSearch_->setObjectName(QStringLiteral("filterValueSearch"));
    valueSearch_->setPlaceholderText(Localization::text("filters.search_values"));
    valueSearch_->setClearButtonEnabled(true);
    valueList_ = new QTreeWidget(checklist_);
    valueList_->setObjectName(QStringLiteral("filterValueList"));
    valueList_->setColumnCount(2);
    valueList_->setHeaderHidden(true);
    valueList_->setRootIsDecorated(false);
    valueList_->setUniformRowHeights(true);
    valueList_->header()->setStretchLastSection(false);
    valueList_->header()->setSectionResizeMode(valueColumn, QHeaderView::Stretch);
    valueList_->header()->setSectionResizeMode(countColumn, QHeaderView::ResizeToContents);
    valueList_->setMinimumSize(320, 220);
    auto* checklistColumn = new QVBoxLayout(checklist_);
    checklistColumn->setContentsMargins(0, 0, 0, 0);
    checklistColumn->addWidget(valueSearch_);
    checklistColumn->addWidget(valueList_, 1);
    checklist_->hide();
    countingLabel_ = new QLabel(Localization::text("filters.counting_values"), this);
    countingLabel_->setObjectName(QStringLiteral("filterValueCounting"));
    countingLabel_->hide();
    connect(valueSearch_, &QLineEdit::textChanged, this, &FilterPopover::filterChecklist);
    // A check can make the filter valid or empty, so Apply is worked out again after each one.
    connect(valueList_, &QTreeWidget::itemChanged, this, &FilterPopover::updateFields);

    auto* fields = new QHBoxLayout();
    fields->addWidget(operator_);
    fields->addWidget(value_, 1);
    fields->addWidget(upperValue_, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(fields);
    column->addWidget(countingLabel_);
    column->addWidget(checklist_, 1);
    column->addWidget(buttons);

    // The combo box is filled in the order of operators_, so one index serves both. An operator
    // that the column's type does not offer falls back to the first.
    const auto found = std::find(operators_.begin(), operators_.end(), initial.op);
    operator_->setCurrentIndex(found == operators_.end() ? 0 : static_cast<int>(found - operators_.begin()));
    if (initial.op == FilterOperator::oneOf) {
        // The joined text cannot be split back reliably: the single value "a, b" would read as
        // two. The originals are kept for typedValues() to return while the text is unedited.
        initialValues_ = initial.values;
        QStringList values;
        for (const std::string& value : initial.values) values << QString::fromStdString(value);
        value_->setText(values.join(QStringLiteral(", ")));
    } else {
        value_->setText(QString::fromStdString(initial.value));
    }
    // Read back from the field, since a line edit cuts text beyond its maximum length and
    // typedValues() compares against what the field holds.
    initialText_ = value_->text();
    upperValue_->setText(QString::fromStdString(initial.upperValue));
    connect(operator_, &QComboBox::currentIndexChanged, this, &FilterPopover::updateFields);
    connect(value_, &QLineEdit::textChanged, this, &FilterPopover::updateFields);
    connect(upperValue_, &QLineEdit::textChanged, this, &FilterPopover::updateFields);
    // The field signals are connected only after the initial values are in, so this one call sees
    // them all together.
    updateFields();
}

FilterPopover::~FilterPopover() {
    // The count may still run over the dataset: wait for it rather than leave it behind.
    if (runs_) runs_->shutdown();
}

void FilterPopover::setValueCounter(ValueCounter counter) {
    counter_ = std::move(counter);
    // Drops the state of an earlier count; otherwise updateFields() would not start the new
    // counter. If "one of" is already chosen, the count begins at once.
    values_ = Values::notCounted;
    updateFields();
}

std::vector<std::string> FilterPopover::typedValues() const {
    // The text cannot hold values with commas: unedited, it stands for the values it started from.
    if (value_->text() == initialText_ && !initialValues_.empty()) return initialValues_;
    std::vector<std::string> values;
    // "a, b" gives "a" and "b". Empty parts are kept, so "a,,b" has an empty value in the middle,
    // and an empty field gives one empty value.
    for (const QString& value : value_->text().split(QLatin1Char(','))) values.push_back(value.trimmed().toStdString());
    return values;
}

std::optional<ColumnFilter> FilterPopover::filter() const {
    ColumnFilter filter;
    filter.column = column_;
    // The index is −1 when the combo box has no current item; the first operator then stands in,
    // so operators_ must not be empty.
    filter.op = operators_[static_cast<std::size_t>(std::max(operator_->currentIndex(), 0))];
    if (filter.op == FilterOperator::oneOf && values_ == Values::listed) {
        // Rows hidden by the search are read too, so narrowing the list does not drop a value
        // checked earlier.
        for (int row = 0; row < valueList_->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = valueList_->topLevelItem(row);
            // The value comes from Qt::UserRole, because the shown text of an empty value is ∅.
            if (item->checkState(valueColumn) == Qt::Checked)
                filter.values.push_back(item->data(valueColumn, Qt::UserRole).toString().toStdString());
        }
        if (filter.values.empty()) return std::nullopt;  // nothing chosen yet
    } else if (filter.op == FilterOperator::oneOf) {
        filter.values = typedValues();
    } else if (!filterOperatorTakesNoValue(filter.op)) {
        filter.value = value_->text().toStdString();
        if (filterOperatorTakesRange(filter.op)) filter.upperValue = upperValue_->text().toStdString();
    }
    // Any problem reported for this column type means no filter, which is also what keeps Apply
    // disabled.
    if (columnFilterProblem(filter, type_)) return std::nullopt;
    return filter;
}

void FilterPopover::updateFields() {
    const FilterOperator op = operators_[static_cast<std::size_t>(std::max(operator_->currentIndex(), 0))];
    const bool oneOf = op == FilterOperator::oneOf;
    // Comes before the visibility below, because countValues() moves values_ to counting and the
    // label depends on that. The typed field stays usable while the count runs.
    if (oneOf && counter_ && values_ == Values::notCounted) countValues();
    const bool listed = oneOf && values_ == Values::listed;
    value_->setVisible(!filterOperatorTakesNoValue(op) && !listed);
    value_->setPlaceholderText(oneOf ? Localization::text("filters.one_of_hint") : Localization::text("filters.value"));
    upperValue_->setVisible(filterOperatorTakesRange(op));
    checklist_->setVisible(listed);
    countingLabel_->setVisible(oneOf && values_ == Values::counting);
    apply_->setEnabled(filter().has_value());
    adjustSize();
}

void FilterPopover::countValues() {
    if (!runs_) {
        runs_ = new RunManager(this, {{QStringLiteral("values"), 1}});
        connect(runs_, &RunManager::failed, this, [this] { showValues(std::nullopt); });  // the typed list stays
    }
    // Set before the run starts, so later updateFields() calls do not start a second count.
    values_ = Values::counting;
    // A newer count (a new counter) supersedes this one, so an older list never replaces it.
    runs_->start(
        QStringLiteral("values"), QStringLiteral("count the values"), runs_->request(QStringLiteral("values")),
        [counter = counter_] { return counter(); },
        [this](const std::optional<std::vector<ValueCount>>& values) { showValues(values); });
}

void FilterPopover::showValues(const std::optional<std::vector<ValueCount>>& values) {
    // Both a count over the limit and a failed run arrive here without values, and the typed list
    // stays in use.
    if (!values) {
        values_ = Values::tooMany;
        updateFields();
        emit valuesCounted();
        return;
    }
    // An empty field names no value (not the empty one).
    const bool typedNothing = value_->text().trimmed().isEmpty() && initialValues_.empty();
    const std::vector<std::string> typed = typedNothing ? std::vector<std::string>() : typedValues();
    // Holds the typed values not yet placed in the list; add() erases each one it checks. With "a,
    // b" typed and counts for a and c, a is checked, c is not, and b remains to be added below
    // with count 0. The erasing also keeps a value typed twice from getting two rows.
    std::set<std::string> chosen(typed.begin(), typed.end());
    const QLocale locale;
    // Without this, filling the list would run updateFields() through itemChanged again and again
    // on a half-built list.
    const QSignalBlocker quiet(valueList_);
    valueList_->clear();
    const auto add = [&](const std::string& value, std::int64_t count) {
        auto* item = new QTreeWidgetItem(valueList_);
        const QString text = QString::fromStdString(value);
        item->setText(valueColumn, text.isEmpty() ? QStringLiteral("\u2205") : text);  // ∅: the empty cells
        item->setData(valueColumn, Qt::UserRole, text);
        item->setText(countColumn, locale.toString(static_cast<qlonglong>(count)));
        item->setTextAlignment(countColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(valueColumn, chosen.erase(value) > 0 ? Qt::Checked : Qt::Unchecked);
    };
    for (const ValueCount& value : *values) add(value.value, value.count);
    // Values chosen before that the rows no longer hold stay on the list, checked.
    for (const std::string& value : typed)
        if (chosen.count(value)) add(value, 0);
    // Changed only once the items are in place, since from here filter() takes its values from the
    // checks instead of the text.
    values_ = Values::listed;
    // New items start visible, so the current search text is applied to them again.
    filterChecklist(valueSearch_->text());
    updateFields();
    emit valuesCounted();
}

void FilterPopover::filterChecklist(const QString& text) {
    const QString wanted = text.trimmed();
    for (int row = 0; row < valueList_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = valueList_->topLevelItem(row);
        // Matches the shown text, so searching for ∅ finds the empty value. Only visibility
        // changes; the checks stay as they are.
        item->setHidden(!wanted.isEmpty() && !item->text(valueColumn).contains(wanted, Qt::CaseInsensitive));
    }
}
