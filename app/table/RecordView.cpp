// The record panel: a header with the row's place and the previous/next buttons, then one
// name/value pair per column in a scroll area. The pairs are rebuilt for each row shown.
#include "app/table/RecordView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/Localization.h"
#include "ui/Palette.h"

namespace {
constexpr int panelWidth = 340;

// A cheap test of the outer brackets only, so that plain cells skip the parser. "{x}" passes here
// and is turned down by the parse in displayText().
bool looksLikeJSON(const QString& text) {
    const QString trimmed = text.trimmed();
    return (trimmed.startsWith(QLatin1Char('{')) && trimmed.endsWith(QLatin1Char('}'))) ||
           (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')));
}
}  // namespace

RecordView::RecordView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recordView"));
    setFixedWidth(panelWidth);
    // The panel itself must be able to take focus, or keyPressEvent() would not get the arrow keys
    // and Escape.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(6);

    auto* bar = new QHBoxLayout();
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("recordTitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    previous_ = new QToolButton(this);
    previous_->setObjectName(QStringLiteral("recordPrevious"));
    previous_->setText(QStringLiteral("\u2191"));
    previous_->setToolTip(Localization::text("record.previous"));
    next_ = new QToolButton(this);
    next_->setObjectName(QStringLiteral("recordNext"));
    next_->setText(QStringLiteral("\u2193"));
    next_->setToolTip(Localization::text("record.next"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("recordClose"));
    close->setText(QStringLiteral("\u00D7"));
    close->setToolTip(Localization::text("record.close"));
    bar->addWidget(title_, 1);
    bar->addWidget(previous_);
    bar->addWidget(next_);
    bar->addWidget(close);
    column->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    // The content takes the scroll area's width, so long values wrap; without this they could run
    // out of sight, as there is no horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fields_ = new QWidget(scroll);
    fieldsLayout_ = new QVBoxLayout(fields_);
    fieldsLayout_->setContentsMargins(0, 0, 0, 0);
    fieldsLayout_->setSpacing(2);
    scroll->setWidget(fields_);
    column->addWidget(scroll, 1);

    connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { step(1); });
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    hide();
}

// Text that fails to parse comes back unchanged. Parsed text is written out anew, so {"a":1}
// becomes three lines; trimmed() drops the newline that toJson() puts at the end.
QString RecordView::displayText(const std::string& cell) {
    const QString text = QString::fromStdString(cell);
    if (!looksLikeJSON(text)) return text;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(cell), &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) return text;
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}

// The index is the dataset column because fill() adds one label per header, in order. The pointer
// lasts only until the next fill(), which deletes the labels.
QLabel* RecordView::valueLabel(int column) const {
    if (column < 0 || column >= static_cast<int>(values_.size())) return nullptr;
    return values_[static_cast<std::size_t>(column)];
}

void RecordView::showRecord(DatasetPtr dataset, RowSelection rows, std::int64_t position) {
    dataset_ = std::move(dataset);
    rows_ = std::move(rows);
    if (!dataset_ || rows_.empty()) {
        // Position -1 also turns step() off. closed() is not emitted here; it is sent for the
        // close button and Escape.
        position_ = -1;
        hide();
        return;
    }
    // The clamp needs at least one row, which the test above ensures. Position 41 in a list of 10
    // rows becomes 9.
    position_ = std::clamp<std::int64_t>(position, 0, rows_.size() - 1);
    fill();
    show();
}

// Stops at both ends without wrapping round. Only this method emits positionChanged; showRecord()
// does not, so a receiver may answer with showRecord() without starting a loop.
void RecordView::step(int delta) {
    if (position_ < 0) return;
    const std::int64_t target = position_ + delta;
    if (target < 0 || target >= rows_.size()) return;
    position_ = target;
    fill();
    emit positionChanged(position_);
}

void RecordView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up: step(-1); return;
        case Qt::Key_Down: step(1); return;
        case Qt::Key_Escape:
            hide();
            emit closed();
            return;
        // The base class ignores keys it has no use for, which lets them travel on to the parent
        // widget.
        default: QWidget::keyPressEvent(event);
    }
}

void RecordView::fill() {
    // takeAt() hands over the item but not its widget, so both are deleted. Deleting a pair's
    // widget takes its labels and copy button along; the closing stretch has no widget, and
    // deleting null does nothing.
    while (QLayoutItem* item = fieldsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers went stale with the widgets deleted above.
    values_.clear();
    // `position_` counts in the displayed list, `row` in the dataset. If position 41 holds dataset
    // row 1000, the title gets 42, the list's length and 1001.
    const std::int64_t row = rows_[position_];
    title_->setText(Localization::format(
        "record.title", {QString::number(position_ + 1), QString::number(rows_.size()), QString::number(row + 1)}));
    // The same bounds as in step(), so a button is enabled only when it has a row to go to.
    previous_->setEnabled(position_ > 0);
    next_->setEnabled(position_ + 1 < rows_.size());

    const RowCellsPtr cells = dataset_->row(row);
    const QFont mono = Palette::monospacedFont();
    for (std::size_t column = 0; column < dataset_->headers.size(); ++column) {
        auto* pair = new QWidget(fields_);
        auto* layout = new QVBoxLayout(pair);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(1);
        auto* top = new QHBoxLayout();
        auto* name = new QLabel(QString::fromStdString(dataset_->headers[column]), pair);
        QFont nameFont = name->font();
        nameFont.setBold(true);
        name->setFont(nameFont);
        name->setWordWrap(true);
        auto* copy = new QToolButton(pair);
        copy->setObjectName(QStringLiteral("recordCopy_%1").arg(column));
        copy->setText(Localization::text("record.copy"));
        copy->setAutoRaise(true);
        top->addWidget(name, 1);
        top->addWidget(copy);
        layout->addLayout(top);

        // A missing row, or one with fewer cells than there are headers, shows empty values for
        // the remaining columns.
        const std::string cell = cells && column < cells->size() ? (*cells)[column] : std::string();
        const QString shown = displayText(cell);
        auto* value = new QLabel(pair);
        value->setObjectName(QStringLiteral("recordValue_%1").arg(column));
        // Plain text is set explicitly because a QLabel otherwise guesses the format and would
        // render a cell containing HTML tags as rich text.
        value->setTextFormat(Qt::PlainText);
        value->setText(shown);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The text differs only when displayText() laid out JSON, and a fixed-width font keeps
        // that indentation aligned.
        if (shown != QString::fromStdString(cell)) value->setFont(mono);
        layout->addWidget(value);
        // The copy takes the cell as stored, not its indented form.
        connect(copy, &QToolButton::clicked, this,
                [text = QString::fromStdString(cell)] { QGuiApplication::clipboard()->setText(text); });
        fieldsLayout_->addWidget(pair);
        values_.push_back(value);
    }
    // Takes up the spare height so that few pairs stay at the top. It is a layout item like the
    // pairs and goes with them on the next fill().
    fieldsLayout_->addStretch(1);
}
