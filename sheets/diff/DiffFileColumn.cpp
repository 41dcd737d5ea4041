/*
 * Stacks a file name above a row with the buttons and the busy bar. Clicks only leave as signals,
 * and the owner reports back through setFileName() and setBusy(). The full name is kept in
 * shownName_, while the label holds a version shortened to the current width, renewed on every
 * resize.
 */
#include "sheets/diff/DiffFileColumn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Localization.h"
#include "ui/Palette.h"

QProgressBar* makeDiffBusyIndicator(QWidget* parent) {
    auto* busy = new QProgressBar(parent);
    busy->setRange(0, 0);  // indeterminate
    busy->setTextVisible(false);
    busy->setFixedSize(48, 6);
    // The hidden bar still takes up its space, so its neighbours do not shift when it appears.
    // sizePolicy() returns a copy, which has to be set back to take effect.
    QSizePolicy keepPlace = busy->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    busy->setSizePolicy(keepPlace);
    busy->hide();
    return busy;
}

DiffFileColumn::DiffFileColumn(const QString& placeholder, const char* chooseKey, bool offerCurrent, QWidget* parent)
    : QWidget(parent), placeholder_(placeholder) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    name_ = new QLabel(this);
    name_->setFont(Palette::captionStyleFont(QFont::DemiBold));
    // The text's width is ignored by the layout, so a long name cannot widen the column; it is
    // elided to the width the column gets.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name_);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    auto* choose = new QPushButton(Localization::text(chooseKey), this);
    // Inside a dialog a push button is auto-default unless told otherwise, and Return could then
    // press it.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &DiffFileColumn::chooseRequested);
    buttons->addWidget(choose);
    if (offerCurrent) {
        auto* useCurrent = new QPushButton(Localization::text("diff.use_current"), this);
        useCurrent->setAutoDefault(false);
        useCurrent->setFont(Palette::captionStyleFont());  // the small control size
        connect(useCurrent, &QPushButton::clicked, this, &DiffFileColumn::useCurrentRequested);
        buttons->addWidget(useCurrent);
    }
    busy_ = makeDiffBusyIndicator(this);
    buttons->addWidget(busy_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    setFileName(QString());
}

void DiffFileColumn::setFileName(const QString& fileName) {
    shownName_ = fileName.isEmpty() ? placeholder_ : fileName;
    // The tooltip gives the whole name when the label is elided; with the placeholder it is empty,
    // so none appears.
    name_->setToolTip(fileName);
    showName();
}

void DiffFileColumn::setBusy(bool busy) { busy_->setVisible(busy); }

// Relative to this column, so the answer is right even while the column or its window is not
// shown.
bool DiffFileColumn::isBusy() const { return busy_->isVisibleTo(this); }

void DiffFileColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showName();
}

// Elides from shownName_, not from the label's text, so characters lost in a narrow column return
// when it widens.
void DiffFileColumn::showName() {
    // One line: a long name loses its middle, keeping the start and the extension.
    name_->setText(name_->fontMetrics().elidedText(shownName_, Qt::ElideMiddle, std::max(width(), 1)));
}
