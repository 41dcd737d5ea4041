// The common sheet frame: heading or header row, content column, "Close" button.
#include "ui/SheetDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Divider.h"
#include "ui/Localization.h"
#include "ui/Palette.h"
#include "ui/SymbolIcon.h"

namespace {
// The "Close" button: it never takes Return from the sheet's default button.
QPushButton* closeButton(QDialog* dialog) {
    auto* close = new QPushButton(Localization::text("Close"), dialog);
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return close;
}

void prepareSheet(QDialog* dialog) {
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
}
}  // namespace

SheetDialog::SheetDialog(QWidget* parent) : QDialog(parent, Qt::Sheet) {
    prepareSheet(this);
    content_ = new QVBoxLayout(this);
    content_->setContentsMargins(0, 0, 0, 0);
}

SheetDialog::SheetDialog(const QString& title, QWidget* parent) : QDialog(parent, Qt::Sheet) {
    prepareSheet(this);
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
    buttons->addWidget(closeButton(this));
    layout->addLayout(buttons);
}

SheetDialog::SheetDialog(const QString& title, const char* iconSymbol, QWidget* parent) : QDialog(parent, Qt::Sheet) {
    prepareSheet(this);
    setWindowTitle(title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(8);
    const int iconSize = QFontMetrics(Palette::headlineFont()).height();
    auto* icon = new QLabel(this);
    icon->setPixmap(SymbolIcon::icon(iconSymbol).pixmap(iconSize, iconSize));
    header->addWidget(icon);
    auto* heading = new QLabel(title, this);
    heading->setFont(Palette::headlineFont());
    header->addWidget(heading);
    header->addStretch(1);
    headerAccessories_ = new QHBoxLayout();
    headerAccessories_->setSpacing(12);
    header->addLayout(headerAccessories_);
    header->addWidget(closeButton(this));
    layout->addLayout(header);

    layout->addWidget(Divider::make(Qt::Horizontal, this));

    content_ = new QVBoxLayout();
    content_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(content_, 1);
}
