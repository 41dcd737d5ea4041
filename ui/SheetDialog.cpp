// The common sheet frame in its three shapes: heading, content column and "Close" row; the tool
// sheet's header row above a divider; or the bare content column.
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

// The window-modal, self-deleting behaviour every shape shares.
void makeSheet(QDialog* dialog, const QString& title = {}) {
    dialog->setWindowModality(Qt::WindowModal);
    // Qt deletes the dialog itself once it closes, so a sheet must be created with new, and a raw
    // pointer to it must not be used after it has finished.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!title.isEmpty()) dialog->setWindowTitle(title);
}

// "Close": dismisses the sheet; never the button Return presses.
QPushButton* closeButton(QDialog* dialog) {
    auto* close = new QPushButton(Localization::text("Close"), dialog);
    // Push buttons inside a QDialog are auto-default unless told otherwise, so without this Return
    // could dismiss the sheet.
    close->setAutoDefault(false);
    // Takes the same way out as Escape: reject() ends the dialog with QDialog::finished, which a
    // window can watch.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return close;
}

}  // namespace

SheetDialog::SheetDialog(QWidget* parent) : QDialog(parent, Qt::Sheet) {
    makeSheet(this);
    // Built on the dialog itself, this column is the top-level layout, so the style's default
    // margins have to be zeroed here.
    content_ = new QVBoxLayout(this);
    content_->setContentsMargins(0, 0, 0, 0);
}

SheetDialog::SheetDialog(const QString& title, QWidget* parent) : QDialog(parent, Qt::Sheet) {
    makeSheet(this, title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    auto* heading = new QLabel(title, this);
    heading->setFont(Palette::systemFont(15, QFont::Bold));
    layout->addWidget(heading);

    // Created without a parent because addLayout() adopts it. The stretch of 1 gives the content
    // all spare height, while the heading and button row keep theirs. With no spacing of its own,
    // the column inherits 14 from the outer layout.
    content_ = new QVBoxLayout();
    layout->addLayout(content_, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(closeButton(this));
    layout->addLayout(buttons);
}

SheetDialog::SheetDialog(const QString& title, const char* symbolName, QWidget* parent) : QDialog(parent, Qt::Sheet) {
    makeSheet(this, title);
    auto* layout = new QVBoxLayout(this);
    // No outer margins or spacing, so the divider can reach both edges; the header row brings its
    // own padding instead.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(8);
    const QFont headline = Palette::headlineFont();
    auto* icon = new QLabel(this);
    // The icon is as tall as a line of the headline font, so it follows that font's size.
    const int iconSize = QFontMetrics(headline).height();
    icon->setPixmap(SymbolIcon::icon(symbolName).pixmap(iconSize, iconSize));
    header->addWidget(icon);
    auto* heading = new QLabel(title, this);
    heading->setFont(headline);
    header->addWidget(heading);
    header->addStretch(1);
    header->addWidget(closeButton(this));
    layout->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    // Inherits the outer spacing of 0, unlike the plain form's 14, so a sheet that wants gaps
    // between its items must set them itself.
    content_ = new QVBoxLayout();
    layout->addLayout(content_, 1);
}
