// The common sheet frame: heading, content column, "Close" button.
#include "ui/SheetDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Localization.h"
#include "ui/Palette.h"
#include "ui/SymbolIcon.h"

namespace {
QPushButton* closeButton(QDialog* dialog) {
    // QDialog already rejects on Escape; the button is the visible way to the same action.
    auto* close = new QPushButton(Localization::text("Close"), dialog);
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return close;
}
}  // namespace

SheetDialog::SheetDialog(QWidget* parent) : QDialog(parent, Qt::Sheet) {
    setUpWindow(QString());
    content_ = new QVBoxLayout(this);
    content_->setContentsMargins(0, 0, 0, 0);
}

SheetDialog::SheetDialog(const QString& title, QWidget* parent) : QDialog(parent, Qt::Sheet) {
    setUpWindow(title);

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

SheetDialog::SheetDialog(const QString& title, const QIcon& icon, QWidget* parent) : QDialog(parent, Qt::Sheet) {
    setUpWindow(title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header_ = new QHBoxLayout();
    header_->setContentsMargins(16, 16, 16, 16);
    header_->setSpacing(8);
    const QFont headline = Palette::headlineFont();
    auto* image = new QLabel(this);
    const int side = QFontMetrics(headline).height();
    image->setPixmap(icon.pixmap(side, side));
    header_->addWidget(image);
    auto* heading = new QLabel(title, this);
    heading->setFont(headline);
    header_->addWidget(heading);
    header_->addStretch(1);
    headerAccessories_ = new QHBoxLayout();
    headerAccessories_->setSpacing(12);
    header_->addLayout(headerAccessories_);
    header_->addWidget(closeButton(this));
    layout->addLayout(header_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);

    content_ = new QVBoxLayout();
    content_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(content_, 1);
}

SheetDialog::SheetDialog(const QString& title, const char* iconSymbol, QWidget* parent)
    : SheetDialog(title, SymbolIcon::icon(iconSymbol), parent) {}

void SheetDialog::setUpWindow(const QString& title) {
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    if (!title.isEmpty()) setWindowTitle(title);
}
