// The column chooser: search field, checkable list in the header's shown order, Show All.
#include "app/table/ColumnChooser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Localization.h"

namespace {
// Fills a dialog with one checkable item per named data column and writes each change of a check
// straight to the header. The constructor reads the header's order and hidden sections once; after
// that control runs one way, from an item's check through itemChanged to setSectionHidden(). Each
// item carries its logical section, because its row follows the shown order and says nothing about
// the section number. The search hides list rows only and leaves the header as it is.
constexpr int sectionRole = Qt::UserRole + 1;  // the item's logical section
}

ColumnChooser::ColumnChooser(QHeaderView* header, const QStringList& names, QWidget* parent)
    : QDialog(parent), header_(header) {
    setObjectName(QStringLiteral("columnChooser"));
    setWindowTitle(Localization::text("columns.title"));
    auto* layout = new QVBoxLayout(this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("columnChooserSearch"));
    search_->setPlaceholderText(Localization::text("columns.search"));
    search_->setClearButtonEnabled(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("columnChooserList"));
    layout->addWidget(search_);
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* showAll = buttons->addButton(Localization::text("columns.show_all"), QDialogButtonBox::ResetRole);
    showAll->setObjectName(QStringLiteral("columnChooserShowAll"));
    layout->addWidget(buttons);

    // In the order the columns are shown, moved ones included.
    for (int visual = 1; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        // Names start at section 1, so section 3 takes names[2]. A section without a name gets no
        // item.
        if (section <= 0 || section > names.size()) continue;
        auto* item = new QListWidgetItem(names[section - 1], list_);
        item->setData(sectionRole, section);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(header->isSectionHidden(section) ? Qt::Unchecked : Qt::Checked);
    }
    // Connected after the list is filled, so the initial checks are not written back to the
    // header.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        header_->setSectionHidden(item->data(sectionRole).toInt(), item->checkState() != Qt::Checked);
    });
    connect(search_, &QLineEdit::textChanged, this, &ColumnChooser::narrow);
    connect(showAll, &QPushButton::clicked, this, [this] {
        // Rows the search has hidden are checked too, so their columns also come back.
        for (int row = 0; row < list_->count(); ++row) list_->item(row)->setCheckState(Qt::Checked);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(320, 420);
}

void ColumnChooser::narrow(const QString& text) {
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        // Blank text trims to an empty string, which every name contains, so all rows return.
        item->setHidden(!item->text().contains(text.trimmed(), Qt::CaseInsensitive));
    }
}
