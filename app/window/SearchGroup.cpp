// The search group: a rounded text-background capsule holding the field and its two buttons.
#include "app/window/SearchGroup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

#include "ui/BusyIndicator.h"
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

    busy_ = new BusyIndicator(14, this);
    busy_->setObjectName(QStringLiteral("searchBusy"));
    busy_->setToolTip(QStringLiteral("Searching…"));
    row->addWidget(busy_);

    const QString regexLabel = Localization::text("toolbar.regex");
    regex_ = new QToolButton(this);
    regex_->setObjectName(QStringLiteral("regexToggle"));
    regex_->setText(regexLabel);
    regex_->setToolTip(regexLabel);
    regex_->setCheckable(true);
    regex_->setFont(Palette::captionFont());
    regex_->setFocusPolicy(Qt::TabFocus);
    // Off: a plain outlined capsule; on: filled with the accent, plainly pressed.
    regex_->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 4px; padding: 1px 6px;"
                                         " color: %2; background: transparent; }"
                                         "QToolButton:checked { background: %3; border-color: %3; color: white; }"
                                         "QToolButton:focus { border: 2px solid %4; }")
                              .arg(Palette::cssColor(Palette::separator()), Palette::cssColor(Palette::secondaryText()),
                                   Palette::teal().name(), Palette::accent().name()));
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

void SearchGroup::showPatternProblem(const QString& problem) {
    if (problem == problem_) return;
    if (problem_.isEmpty()) fieldToolTip_ = field_->toolTip();
    problem_ = problem;
    field_->setToolTip(problem.isEmpty() ? fieldToolTip_ : problem);
    field_->setProperty("invalidPattern", !problem.isEmpty());
    field_->setStyleSheet(
        problem.isEmpty()
            ? QStringLiteral("QLineEdit { background: transparent; }")
            : QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(Palette::red().name()));
    update();
}

void SearchGroup::showBusy(bool busy) { busy_->setBusy(busy); }

void SearchGroup::updateClearButton() { clear_->setVisible(!field_->text().isEmpty()); }

void SearchGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline tells the field's state: red for an invalid pattern, the accent while typing.
    QPen outline(Palette::separator(), 0.5);
    if (!problem_.isEmpty()) {
        outline = QPen(Palette::red(), 1.5);
    } else if (field_->hasFocus()) {
        outline = QPen(Palette::accent(), 1.5);
    }
    painter.setPen(outline);
    painter.setBrush(Palette::textBackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
}

bool SearchGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();  // the outline follows the focus
        emit focusChanged(event->type() == QEvent::FocusIn);
    }
    // Escape empties the field, which is an edit like any other and runs the filter.
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !field_->text().isEmpty()) {
        field_->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
