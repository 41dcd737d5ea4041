// The search group: a rounded text-background capsule holding the field and its two buttons.
#include "app/window/SearchGroup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

#include "ui/Localization.h"
#include "ui/Palette.h"
#include "ui/SymbolIcon.h"

namespace {
// The search field asks for 260 points and gives way down to 180 when the toolbar is narrow.
class SearchField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override { return {260, QLineEdit::sizeHint().height()}; }
};
}  // namespace

SearchGroup::SearchGroup(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);

    auto* glass = new QLabel(this);
    glass->setPixmap(SymbolIcon::icon("magnifyingglass").pixmap(14, 14));
    row->addWidget(glass);

    const QString placeholder = Localization::text("toolbar.search_placeholder");
    field_ = new SearchField(this);
    field_->setObjectName(QStringLiteral("searchField"));
    field_->setFrame(false);
    field_->setPlaceholderText(placeholder);
    field_->setToolTip(placeholder + QStringLiteral(" (⌘F)"));
    field_->setMinimumWidth(180);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    field_->installEventFilter(this);
    row->addWidget(field_);

    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("clearSearchButton"));
    clear_->setIcon(SymbolIcon::icon("xmark.circle.fill"));
    clear_->setIconSize(QSize(14, 14));
    clear_->setAutoRaise(true);
    clear_->setToolTip(QStringLiteral("Clear Search"));
    clear_->setFocusPolicy(Qt::NoFocus);
    // The button keeps its place while hidden: showing it then repaints only the button instead
    // of laying out the toolbar and repainting the window beneath it on the first keystroke.
    QSizePolicy keepPlace = clear_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    clear_->setSizePolicy(keepPlace);
    row->addWidget(clear_);

    const QString regexLabel = Localization::text("toolbar.regex");
    regex_ = new QToolButton(this);
    regex_->setObjectName(QStringLiteral("regexToggle"));
    regex_->setText(regexLabel);
    regex_->setToolTip(regexLabel);
    regex_->setCheckable(true);
    regex_->setFont(Palette::captionFont());
    regex_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(regex_);

    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        updateClearButton();
        emit queryEdited(text);
    });
    connect(field_, &QLineEdit::returnPressed, this, &SearchGroup::returnPressed);
    connect(clear_, &QToolButton::clicked, field_, &QLineEdit::clear);
    connect(regex_, &QToolButton::toggled, this, &SearchGroup::regexToggled);
    updateClearButton();
}

void SearchGroup::showQuery(const QString& query) {
    {
        const QSignalBlocker blocker(field_);
        field_->setText(query);
    }
    updateClearButton();
}

void SearchGroup::showRegex(bool useRegex) {
    const QSignalBlocker blocker(regex_);
    regex_->setChecked(useRegex);
}

void SearchGroup::updateClearButton() { clear_->setVisible(!field_->text().isEmpty()); }

void SearchGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::separator(), 0.5));
    painter.setBrush(Palette::textBackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}

bool SearchGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        emit focusChanged(event->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(watched, event);
}
