// The common sheet frame: heading, content column, "Close" button.
#include "ui/SheetDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Localization.h"
#include "ui/Palette.h"

SheetDialog::SheetDialog(const QString& title, QWidget* parent) : QDialog(parent, Qt::Sheet) {
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    auto* heading = new QLabel(title, this);
    heading->setFont(Palette::systemFont(15, QFont::Bold));
    layout->addWidget(heading);

    content_ = new QVBoxLayout();
    layout->addLayout(content_, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = new QPushButton(Localization::text("Close"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}
