// The privacy sheet: header, divider, the scrolling statement and the close button.
#include "services/PrivacyPolicySheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "services/SheetWidgets.h"
#include "ui/Localization.h"
#include "ui/Palette.h"

// Lays out a fixed-size sheet from top to bottom: a symbol with the title, a divider, the
// scrolling text and a close button. All work happens in the constructor, with the wording taken
// from Localization by key at that time, so a language change shows only in a newly made sheet.
// The only action is closing, which goes through reject, as Escape does.
PrivacyPolicySheet::PrivacyPolicySheet(QWidget* parent) : SheetDialog(parent) {
    setWindowTitle(Localization::text("privacy.title"));
    setFixedSize(440, 320);
    QVBoxLayout* column = contentLayout();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    header->addWidget(SheetWidgets::symbol("lock.shield.fill", Palette::teal(), 24, this));
    header->addWidget(SheetWidgets::label(Localization::text("privacy.title"), Palette::title3Font(QFont::Bold),
                                          Palette::primaryText(), this),
                      1);
    column->addLayout(header);

    column->addWidget(SheetWidgets::divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("privacyText"));
    // The inner widget follows the viewport's width, so the word-wrapped paragraphs reflow to fit.
    // With that, the horizontal bar can be switched off and only vertical scrolling remains.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* paragraphs = new QWidget(scroll);
    auto* text = new QVBoxLayout(paragraphs);
    text->setContentsMargins(0, 0, 4, 0);
    text->setSpacing(12);
    // The order of the keys is the order of the paragraphs on screen.
    for (const char* key : {"privacy.body_local", "privacy.body_zero_data", "privacy.body_network"}) {
        QLabel* paragraph =
            SheetWidgets::label(Localization::text(key), Palette::systemFont(), Palette::secondaryText(), paragraphs);
        paragraph->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->addWidget(paragraph);
    }
    text->addStretch(1);
    // The scroll area takes ownership of the widget here. Its layout has to be set before this
    // call, or the contents would not show.
    scroll->setWidget(paragraphs);
    column->addWidget(scroll, 1);

    auto* close = new QPushButton(Localization::text("privacy.close"), this);
    close->setObjectName(QStringLiteral("privacyCloseButton"));
    // Enter presses this button, so the keyboard can close the sheet with either Enter or Escape.
    close->setDefault(true);
    SheetWidgets::makeProminent(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
}
