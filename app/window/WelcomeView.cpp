// Layout of the welcome screen: one centred column, spacing 22, inset 32 on every side.
#include "app/window/WelcomeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/AppMark.h"
#include "ui/Badge.h"
#include "ui/Localization.h"
#include "ui/Palette.h"
#include "ui/PlatformTexts.h"
#include "ui/SymbolIcon.h"

namespace {
// The label is added to its layout without an alignment, so it takes the full column width; the
// text is centred inside it and wraps when the window is narrow. The colour is set through the
// palette's WindowText role, on a copy that has to be handed back with setPalette to take effect.
QLabel* centredLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Adds only the leading stretch. The caller appends its widgets and then a stretch of the same
// factor 1; without that second one the row would sit against the right edge. The row has no
// parent until addLayout gives it to the column.
QHBoxLayout* centredRow(int spacing) {
    auto* row = new QHBoxLayout();
    row->setSpacing(spacing);
    row->addStretch(1);
    return row;
}

// The key does double duty: it looks up the button's text and becomes its object name, so changing
// a key also changes the name by which the button can be found.
QPushButton* largeButton(const char* key, const char* symbol, int minimumWidth, QWidget* parent) {
    auto* button = new QPushButton(SymbolIcon::icon(symbol), Localization::text(key), parent);
    button->setObjectName(QString::fromLatin1(key));
    button->setMinimumWidth(minimumWidth);
    button->setMinimumHeight(38);
    button->setIconSize(QSize(18, 18));
    button->setFont(Palette::systemFont(0, QFont::Medium));
    button->setAutoDefault(false);
    return button;
}
}  // namespace

WelcomeView::WelcomeView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(22);
    // Shares the spare height equally with the stretch after the drop hint, which keeps the
    // content between them vertically centred.
    column->addStretch(1);

    column->addWidget(new AppMark(this), 0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout();
    titles->setSpacing(6);
    // Title sizes are multiples of the system font's point size, so they follow it: a base of 10
    // gives 21 for the title and 13.5 for the subtitle.
    const qreal base = Palette::systemFont().pointSizeF();
    titles->addWidget(centredLabel(Localization::text("welcome.title"), Palette::systemFont(base * 2.1, QFont::Bold),
                                   Palette::primaryText(), this));
    titles->addWidget(centredLabel(Localization::text("welcome.subtitle"), Palette::systemFont(base * 1.35),
                                   Palette::secondaryText(), this));
    column->addLayout(titles);

    auto* badges = centredRow(14);
    // Icons at 16 pixels in the badge's own colour: the theme's small sizes are too faint to read.
    const Badge::Style badgeStyle{Palette::teal(), 0.12, -1, 12, 6, Palette::captionFont(QFont::Medium), 16};
    // Each pair is a text key and a symbol name; the array order is the order from left to right.
    const std::pair<const char*, const char*> badgeItems[] = {{"welcome.badge.zeros", "checkmark.shield.fill"},
                                                              {"welcome.badge.speed", "gauge.with.needle.fill"},
                                                              {"welcome.badge.offline", "lock.fill"}};
    for (const auto& [key, symbol] : badgeItems) {
        badges->addWidget(new Badge(Localization::text(key), symbol, badgeStyle, this));
    }
    badges->addStretch(1);
    column->addLayout(badges);

    auto* buttons = centredRow(12);
    QPushButton* open = largeButton("welcome.open_file", "folder.fill", 210, this);
    // The resting border has the fill's colour, so focus only recolours its 2 pixels and the
    // button keeps its size. Pressed and focus set different properties and can therefore show
    // together. A factor of 120 divides the colour's brightness by 1.2, and 190 by 1.9.
    open->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: 2px solid %1;"
                       " border-radius: 7px; padding: 0 16px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:focus { border-color: %3; }")
            .arg(Palette::teal().name(), Palette::teal().darker(120).name(), Palette::teal().darker(190).name()));
    QPushButton* sample = largeButton("welcome.load_sample", "bolt.fill", 260, this);
    // Clicks are forwarded signal to signal: the view loads nothing itself and leaves the response
    // to whoever is connected.
    connect(open, &QPushButton::clicked, this, &WelcomeView::openFileRequested);
    connect(sample, &QPushButton::clicked, this, &WelcomeView::loadSampleRequested);
    buttons->addWidget(open);
    buttons->addWidget(sample);
    buttons->addStretch(1);
    // Adds to the column's own spacing, so the buttons stand 28 pixels below the badges instead of
    // 22.
    column->addSpacing(6);
    column->addLayout(buttons);

    column->addWidget(
        centredLabel(Localization::text("welcome.drop_hint"), Palette::captionFont(), Palette::tertiaryText(), this));
    // Whatever is added after this stretch is pushed to the bottom of the view, just above the
    // margin.
    column->addStretch(1);

    auto* moreTools = new QPushButton(SymbolIcon::icon("square.grid.2x2"), PlatformTexts::moreToolsTitle(), this);
    moreTools->setObjectName(QStringLiteral("moreToolsLink"));
    moreTools->setFlat(true);
    moreTools->setCursor(Qt::PointingHandCursor);
    moreTools->setFont(Palette::captionFont());
    // With the border removed, the underline is what marks keyboard focus on this link-like
    // button.
    moreTools->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }"
                                            "QPushButton:focus { text-decoration: underline; }")
                                 .arg(Palette::cssColor(Palette::secondaryText())));
    connect(moreTools, &QPushButton::clicked, this, &WelcomeView::moreToolsRequested);
    column->addWidget(moreTools, 0, Qt::AlignHCenter);
}
