// Minimal panes until the table and the inspector are written; they show the row count and the
// column name so that the window can be laid out and tested.
#include <QLabel>
#include <QVBoxLayout>

#include "app/ColumnInspectorView.h"
#include "app/TableWorkspaceView.h"

struct TableWorkspaceView::Private {
    QLabel* label = nullptr;
};

TableWorkspaceView::TableWorkspaceView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    auto* layout = new QVBoxLayout(this);
    d->label = new QLabel(this);
    layout->addWidget(d->label);
}

TableWorkspaceView::~TableWorkspaceView() = default;

void TableWorkspaceView::setState(DatasetPtr, std::shared_ptr<const RowIndices> displayedRows, std::uint64_t,
                                  std::optional<int>, std::optional<int>, bool) {
    d->label->setText(QString::number(displayedRows ? displayedRows->size() : 0));
}

struct ColumnInspectorView::Private {
    QLabel* label = nullptr;
};

ColumnInspectorView::ColumnInspectorView(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
    auto* layout = new QVBoxLayout(this);
    d->label = new QLabel(this);
    layout->addWidget(d->label);
}

ColumnInspectorView::~ColumnInspectorView() = default;

void ColumnInspectorView::setState(const std::optional<ColumnStats>& stats, const std::vector<std::string>&,
                                   std::optional<int>) {
    d->label->setText(stats ? QString::fromStdString(stats->columnName) : QString());
}
