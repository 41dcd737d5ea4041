// The privacy sheet: header, divider, the scrolling statement and the close button.
#include "services/PrivacyPolicySheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "services/ProminentButton.h"
#include "ui/Localization.h"
#include "ui/Palette.h"
#include "ui/SymbolIcon.h"

PrivacyPolicySheet::PrivacyPolicySheet(QWidget* parent) : SheetDialog(parent) {
    setWindowTitle(Localization::text("privacy.title"));
    setFixedSize(440, 320);
    QVBoxLayout* column = contentLayout();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(SymbolIcon::tinted("lock.shield.fill", Palette::teal(), 24));
    header->addWidget(icon);
    auto* title = new QLabel(Localization::text("privacy.title"), this);
    title->setFont(Palette::title3Font(QFont::Bold));
    header->addWidget(title, 1);
    column->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("privacyText"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* paragraphs = new QWidget(scroll);
    auto* text = new QVBoxLayout(paragraphs);
    text->setContentsMargins(0, 0, 4, 0);
    text->setSpacing(12);
    for (const char* key : {"privacy.body_local", "privacy.body_zero_data"}) {
        auto* paragraph = new QLabel(Localization::text(key), paragraphs);
        paragraph->setWordWrap(true);
        paragraph->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        paragraph->setTextFormat(Qt::PlainText);
        QPalette palette = paragraph->palette();
        palette.setColor(QPalette::WindowText, Palette::secondaryText());
        paragraph->setPalette(palette);
        text->addWidget(paragraph);
    }
    text->addStretch(1);
    scroll->setWidget(paragraphs);
    column->addWidget(scroll, 1);

    auto* close = new QPushButton(Localization::text("privacy.close"), this);
    close->setObjectName(QStringLiteral("privacyCloseButton"));
    close->setDefault(true);
    ProminentButton::apply(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
}
