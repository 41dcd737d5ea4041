// The feedback sheet: header, banners, form, notice and buttons, and the two actions.
#include "services/FeedbackView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/FeedbackClient.h"
#include "services/SheetWidgets.h"
#include "services/SystemFacts.h"
#include "services/TintedPanel.h"
#include "ui/Localization.h"
#include "ui/Palette.h"
#include "ui/SymbolIcon.h"

namespace {
// Lays out the feedback sheet and runs its two ways of sending, over the network or through a mail
// program. Widget signals write what the user enters into state_, both actions read from state_,
// and refresh() carries state_ back to the widgets' visibility, texts and enabled flags. Sending
// marks the state as submitting and waits for a completion that records success or an error and
// refreshes again. The sections must all be built before the first refresh(), which touches
// widgets from each of them.
constexpr int kColumnWidth = 480;
constexpr int kIconSize = 16;

// A banner: icon and text on a tint at 12 % with a border at 30 %, corner radius 8.
TintedPanel* banner(const QColor& tint, QWidget* parent) {
    auto* panel = new TintedPanel({tint, 0.12, 0.30, 8}, parent);
    // Callers fetch this layout back through panel->layout() with a static_cast, so it must stay a
    // QVBoxLayout.
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    return panel;
}

// The send button's spinner: an open arc turned by `angle` degrees.
QIcon spinnerIcon(int angle, const QColor& color) {
    return SheetWidgets::drawnIcon(kIconSize, [&](QPainter& painter) {
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, counter-clockwise from three o'clock. The
        // minus sign makes a growing angle turn clockwise: 30 starts the arc at -480. The span of
        // 270 degrees leaves a quarter open, and the inset of 2 keeps the round pen inside the
        // icon.
        painter.drawArc(QRectF(2, 2, kIconSize - 4, kIconSize - 4), -angle * 16, 270 * 16);
    });
}

// The send button's paper plane, drawn so it reads on the teal button on every icon theme.
QIcon paperPlaneIcon(const QColor& color) {
    return SheetWidgets::drawnIcon(kIconSize, [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The corners run from the left wing to the tip at the top right, down to the lower wing
        // and back to the inner notch at (7.5, 9).
        painter.drawPolygon(QPolygonF({QPointF(1, 7.5), QPointF(15, 1), QPointF(10.5, 15), QPointF(7.5, 9)}));
        // A translucent dark line from the notch to the tip marks the fold, which a single fill
        // colour would not show.
        painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
        painter.drawLine(QPointF(7.5, 9), QPointF(15, 1));
    });
}
}  // namespace

// The support address is read before the body runs because the section builders put it into button
// texts and tooltips.
FeedbackView::FeedbackView(QWidget* parent) : SheetDialog(parent), supportEmail_(FeedbackClient::supportEmail()) {
    setWindowTitle(QStringLiteral("Send Feedback / Report Bug"));
    // Taken once per sheet, so the summary line, the payload and the e-mail all carry the same
    // facts. It must come before buildForm(), which writes the summary into a label.
    state_.diagnostics = FeedbackDiagnostics::current();
    contentLayout()->setContentsMargins(20, 20, 20, 16);
    contentLayout()->setSpacing(14);
    // Ties the dialog to its layout's size hint, so the sheet grows and shrinks as refresh() shows
    // or hides banners and notices.
    contentLayout()->setSizeConstraint(QLayout::SetFixedSize);
    buildHeader();
    buildBanners();
    buildForm();
    contentLayout()->addWidget(SheetWidgets::divider(this));
    buildButtonRow();

    // With 30 degrees per tick a full turn takes 12 ticks, or 960 ms.
    spinnerTimer_.setInterval(80);
    connect(&spinnerTimer_, &QTimer::timeout, this, &FeedbackView::advanceSpinner);
    refresh();
    messageEditor_->setFocus();
}

// The state of the send button: refresh() enables it from this result, and submit() checks the
// same three conditions.
bool FeedbackView::canSubmit() const {
    return FeedbackClient::isMessageValid(state_.message) && !state_.isSubmitting && !state_.didSucceed;
}

// ---- Layout ----

void FeedbackView::buildHeader() {
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(SheetWidgets::symbol("bubble.left.and.exclamationmark.bubble.right", Palette::teal(), 30, this),
                      0, Qt::AlignTop);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(SheetWidgets::label(QStringLiteral("Send Feedback / Report Bug"), Palette::headlineFont(),
                                          Palette::primaryText(), this));
    titles->addWidget(
        SheetWidgets::label(QStringLiteral("Zero CSV/Parquet/file data is ever attached. Sent directly to the "
                                           "Gridwren team."),
                            Palette::captionFont(), Palette::secondaryText(), this));
    header->addLayout(titles, 1);
    // A layout has no fixed width of its own, so the header is wrapped in a widget that can be
    // held to the common column width.
    QWidget* column = new QWidget(this);
    column->setFixedWidth(kColumnWidth);
    column->setLayout(header);
    header->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addWidget(column);
}

void FeedbackView::buildBanners() {
    // Both banners are created once and stay in the layout. refresh() switches their visibility,
    // and a hidden one takes up no room.
    TintedPanel* success = banner(Palette::green(), this);
    success->setObjectName(QStringLiteral("successBanner"));
    auto* successRow = new QHBoxLayout();
    successRow->addWidget(SheetWidgets::symbol("checkmark.circle.fill", Palette::green(), kIconSize, success));
    successRow->addWidget(SheetWidgets::label(QStringLiteral("Thank you — feedback received!"),
                                              Palette::systemFont(0, QFont::DemiBold), Palette::primaryText(), success),
                          1);
    static_cast<QVBoxLayout*>(success->layout())->addLayout(successRow);
    success->setFixedWidth(kColumnWidth);
    successBanner_ = success;
    contentLayout()->addWidget(success);

    TintedPanel* error = banner(Palette::orange(), this);
    error->setObjectName(QStringLiteral("errorBanner"));
    auto* errorRow = new QHBoxLayout();
    errorRow->addWidget(SheetWidgets::symbol("exclamationmark.triangle.fill", Palette::orange(), kIconSize, error), 0,
                        Qt::AlignTop);
    // Starts empty; refresh() fills it from the error message in the state.
    errorText_ = SheetWidgets::label(QString(), Palette::systemFont(), Palette::primaryText(), error);
    errorText_->setObjectName(QStringLiteral("errorText"));
    errorRow->addWidget(errorText_, 1);
    auto* errorColumn = static_cast<QVBoxLayout*>(error->layout());
    errorColumn->addLayout(errorRow);
    auto* openEmail = new QPushButton(SymbolIcon::icon("envelope.fill"),
                                      QStringLiteral("Open Email Client (%1)").arg(supportEmail_), error);
    openEmail->setObjectName(QStringLiteral("openEmailClientButton"));
    openEmail->setFont(Palette::captionFont());
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take the Enter key from the send button.
    openEmail->setAutoDefault(false);
    openEmail->setToolTip(QStringLiteral("Copy %1 and compose an email with your message").arg(supportEmail_));
    // The same slot serves "Email Instead" in the button row, so both buttons compose the same
    // mail and set the same notice.
    connect(openEmail, &QPushButton::clicked, this, &FeedbackView::openMailClient);
    errorColumn->addWidget(openEmail, 0, Qt::AlignLeft);
    error->setFixedWidth(kColumnWidth);
    errorBanner_ = error;
    contentLayout()->addWidget(error);
}

void FeedbackView::buildForm() {
    auto* form = new QWidget(this);
    form->setFixedWidth(kColumnWidth);
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);

    auto* categoryRow = new QHBoxLayout();
    categoryRow->addWidget(new QLabel(QStringLiteral("Category"), form));
    categoryMenu_ = new QComboBox(form);
    categoryMenu_->setObjectName(QStringLiteral("categoryMenu"));
    for (FeedbackCategory category : allFeedbackCategories) {
        categoryMenu_->addItem(textValue(category), static_cast<int>(category));
    }
    connect(categoryMenu_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The rows were added in the order of allFeedbackCategories, so the row number is also the
        // array index: row 2 is formatCompatibility. Sorting or filtering the menu would break
        // this. An index of -1 means no selection and must not reach the cast, which would turn it
        // into a huge index.
        if (index >= 0) state_.category = allFeedbackCategories[static_cast<std::size_t>(index)];
    });
    categoryRow->addWidget(categoryMenu_);
    categoryRow->addStretch(1);
    rows->addLayout(categoryRow);

    auto* messageColumn = new QVBoxLayout();
    messageColumn->setSpacing(6);
    auto* messageTitle = new QHBoxLayout();
    messageTitle->addWidget(new QLabel(QStringLiteral("Message"), form));
    // The number comes from the constant that the validation uses, so the hint and the rule cannot
    // drift apart.
    minimumHint_ = SheetWidgets::label(
        Localization::format("Min %lld characters", {QString::number(FeedbackClient::minimumMessageLength)}),
        Palette::captionFont(), Palette::secondaryText(), form);
    minimumHint_->setObjectName(QStringLiteral("minimumHint"));
    minimumHint_->setWordWrap(false);
    messageTitle->addWidget(minimumHint_);
    messageTitle->addStretch(1);
    messageColumn->addLayout(messageTitle);
    messageEditor_ = new QPlainTextEdit(form);
    messageEditor_->setObjectName(QStringLiteral("messageEditor"));
    messageEditor_->setPlaceholderText(
        QStringLiteral("Describe the bug, feature idea, or CSV/TSV/JSONL format issue you ran into…"));
    messageEditor_->setMinimumHeight(124);
    messageEditor_->setMaximumHeight(160);
    // Tab moves on to the next field instead of typing a tab character into the message.
    messageEditor_->setTabChangesFocus(true);
    messageEditor_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; }")
                                      .arg(Palette::cssColor(Palette::separator())));
    connect(messageEditor_, &QPlainTextEdit::textChanged, this, [this] {
        // The signal carries no text, so the whole message is read back from the editor. refresh()
        // follows because the hint and the send button depend on the message length.
        state_.message = messageEditor_->toPlainText();
        refresh();
    });
    messageColumn->addWidget(messageEditor_);
    rows->addLayout(messageColumn);

    auto* emailColumn = new QVBoxLayout();
    emailColumn->setSpacing(6);
    emailColumn->addWidget(new QLabel(QStringLiteral("Reply Email (Optional)"), form));
    emailField_ = new QLineEdit(form);
    emailField_->setObjectName(QStringLiteral("emailField"));
    emailField_->setPlaceholderText(QStringLiteral("you@example.com"));
    // No refresh() is needed here, since nothing else in the sheet depends on the address.
    connect(emailField_, &QLineEdit::textChanged, this, [this](const QString& text) { state_.email = text; });
    emailColumn->addWidget(emailField_);
    rows->addLayout(emailColumn);

    auto* systemColumn = new QVBoxLayout();
    systemColumn->setSpacing(4);
    // The checkbox names the system whose version is attached: macOS there, Linux here.
    systemInfoBox_ = new QCheckBox(QStringLiteral("Include anonymized system info (App version, %1 version, CPU arch)")
                                       .arg(SystemFacts::osFamily()),
                                   form);
    systemInfoBox_->setObjectName(QStringLiteral("systemInfoCheckbox"));
    // Set before the signal is connected. Otherwise a change made here could run the handler,
    // whose refresh() uses the summary line, the notice and the send button, none of which exist
    // yet.
    systemInfoBox_->setChecked(state_.includeSystemInfo);
    connect(systemInfoBox_, &QCheckBox::toggled, this, [this](bool on) {
        state_.includeSystemInfo = on;
        refresh();
    });
    systemColumn->addWidget(systemInfoBox_);
    summaryLine_ = SheetWidgets::label(state_.diagnostics.summaryLine(), Palette::monospacedFont(9),
                                       Palette::secondaryText(), form);
    summaryLine_->setObjectName(QStringLiteral("summaryLine"));
    summaryLine_->setContentsMargins(22, 0, 0, 0);
    systemColumn->addWidget(summaryLine_);
    systemColumn->addWidget(SheetWidgets::label(QStringLiteral("Zero CSV/Parquet/file data is ever attached."),
                                                Palette::captionFont(), Palette::secondaryText(), form));
    rows->addLayout(systemColumn);

    contentLayout()->addWidget(form);
}

void FeedbackView::buildButtonRow() {
    // The notice sits just above the buttons and reports what openMailClient() did; refresh()
    // hides it while there is nothing to report.
    noticeRow_ = new QWidget(this);
    noticeRow_->setObjectName(QStringLiteral("mailNotice"));
    noticeRow_->setFixedWidth(kColumnWidth);
    auto* notice = new QHBoxLayout(noticeRow_);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->addWidget(SheetWidgets::symbol("doc.on.clipboard", Palette::teal(), 14, noticeRow_));
    noticeText_ = SheetWidgets::label(QString(), Palette::captionFont(), Palette::primaryText(), noticeRow_);
    noticeText_->setObjectName(QStringLiteral("mailNoticeText"));
    notice->addWidget(noticeText_, 1);
    contentLayout()->addWidget(noticeRow_);

    auto* buttonsRow = new QWidget(this);
    buttonsRow->setFixedWidth(kColumnWidth);
    auto* buttons = new QHBoxLayout(buttonsRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* emailInstead = new QPushButton(SymbolIcon::tinted("envelope.fill", Palette::teal(), 14),
                                         QStringLiteral("Email Instead"), this);
    emailInstead->setObjectName(QStringLiteral("emailInsteadButton"));
    emailInstead->setFlat(true);
    emailInstead->setAutoDefault(false);
    emailInstead->setCursor(Qt::PointingHandCursor);
    emailInstead->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(Palette::teal().name()));
    emailInstead->setToolTip(QStringLiteral("Copy %1 and open your default email client").arg(supportEmail_));
    connect(emailInstead, &QPushButton::clicked, this, &FeedbackView::openMailClient);
    buttons->addWidget(emailInstead);
    buttons->addStretch(1);

    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setAutoDefault(false);
    // This stays connected to reject() after a successful submission too, when refresh() merely
    // changes the button's text to "Done".
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancelButton_);

    sendButton_ = new QPushButton(this);
    sendButton_->setObjectName(QStringLiteral("sendButton"));
    // Enter in the e-mail field triggers this button, while Enter in the message editor still
    // inserts a line break.
    sendButton_->setDefault(true);
    // The text changes between "Send Feedback" and "Sending…"; the minimum width limits how far
    // the button shrinks with it.
    sendButton_->setMinimumWidth(130);
    SheetWidgets::makeProminent(sendButton_);
    connect(sendButton_, &QPushButton::clicked, this, &FeedbackView::submit);
    buttons->addWidget(sendButton_);
    contentLayout()->addWidget(buttonsRow);
}

// ---- Actions ----

void FeedbackView::submit() {
    // The conditions are checked here as well as through the disabled button, so a direct call of
    // this slot cannot start a second request while one runs or after one has succeeded.
    if (!FeedbackClient::isMessageValid(state_.message) || state_.isSubmitting || state_.didSucceed) return;
    // Clearing the old error hides its banner during the new attempt. Both state changes must
    // precede refresh(), which then locks the inputs and starts the spinner.
    state_.errorMessage.reset();
    state_.isSubmitting = true;
    refresh();
    const FeedbackPayload payload = FeedbackPayload::make(state_.category, state_.message, state_.email,
                                                          state_.includeSystemInfo, state_.diagnostics);
    // The completion is bound to this sheet: closing it while the request runs drops the answer.
    FeedbackClient::submit(
        payload, FeedbackClient::sharedSession(), this, [this](std::optional<FeedbackSubmitError> error) {
            // Cleared for both outcomes. After a failure this unlocks the form for another attempt
            // with the text intact; after a success didSucceed keeps it locked.
            state_.isSubmitting = false;
            if (error) {
                state_.errorMessage = QStringLiteral("Could not send feedback online (") + error->description +
                                      QStringLiteral("). You can send it via email instead:");
            } else {
                state_.didSucceed = true;
            }
            refresh();
            // Emitted last, so that a receiver finds the state and the widgets already showing the
            // outcome.
            emit submissionFinished();
        });
}

void FeedbackView::openMailClient() {
    // The address is copied before any link is tried, so each of the three notices below can say
    // so, and the user can paste it when no mail program opens.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(supportEmail_);
    const std::optional<QUrl> link = FeedbackClient::mailtoURL(state_.category, state_.message, state_.email,
                                                               state_.includeSystemInfo, state_.diagnostics);
    // Three cases follow: no valid link, a link the desktop accepted, and one it refused.
    // Acceptance means only that the link was handed over, not that a mail was sent, so didSucceed
    // is left alone and the form is not locked.
    if (!link) {
        state_.mailStatusNotice = QStringLiteral("Copied %1 to clipboard.").arg(supportEmail_);
    } else if (QDesktopServices::openUrl(*link)) {
        state_.mailStatusNotice = QStringLiteral("Copied %1 to clipboard and opened mail client.").arg(supportEmail_);
    } else {
        state_.mailStatusNotice =
            QStringLiteral("Copied %1 to clipboard (no default mail app configured).").arg(supportEmail_);
    }
    refresh();
}

// ---- State to widgets ----

void FeedbackView::refresh() {
    // Covers the four inputs below. "Email Instead" is not among them and stays usable while a
    // request runs.
    const bool locked = state_.isSubmitting || state_.didSucceed;
    successBanner_->setVisible(state_.didSucceed);
    errorBanner_->setVisible(state_.errorMessage.has_value());
    errorText_->setText(state_.errorMessage.value_or(QString()));

    categoryMenu_->setEnabled(!locked);
    messageEditor_->setEnabled(!locked);
    emailField_->setEnabled(!locked);
    systemInfoBox_->setEnabled(!locked);
    // Uses the same trimmed count as the send button: four letters surrounded by spaces keep the
    // hint visible, and a fifth letter hides it.
    minimumHint_->setVisible(!FeedbackClient::isMessageValid(state_.message));
    summaryLine_->setVisible(state_.includeSystemInfo);

    noticeRow_->setVisible(state_.mailStatusNotice.has_value());
    noticeText_->setText(state_.mailStatusNotice.value_or(QString()));

    cancelButton_->setText(state_.didSucceed ? QStringLiteral("Done") : QStringLiteral("Cancel"));
    sendButton_->setVisible(!state_.didSucceed);
    sendButton_->setEnabled(canSubmit());
    if (state_.isSubmitting) {
        sendButton_->setText(QStringLiteral("Sending…"));
        // refresh() can run again during a submission, for example from openMailClient(). Starting
        // an active timer would restart its interval and delay the next tick.
        if (!spinnerTimer_.isActive()) spinnerTimer_.start();
        // Drawn at the current angle, so a refresh between two ticks does not make the spinner
        // jump.
        sendButton_->setIcon(spinnerIcon(spinnerAngle_, Palette::tertiaryText()));
    } else {
        // Stopping matters before the icon is set: a further tick would paint the spinner over the
        // paper plane. The angle is kept, so a later attempt continues from there.
        spinnerTimer_.stop();
        sendButton_->setText(QStringLiteral("Send Feedback"));
        sendButton_->setIcon(paperPlaneIcon(Qt::white));
    }
}

void FeedbackView::advanceSpinner() {
    // The remainder keeps the angle between 0 and 359: 330 plus 30 gives 0. Only the icon is
    // replaced, because nothing else changes between ticks.
    spinnerAngle_ = (spinnerAngle_ + 30) % 360;
    sendButton_->setIcon(spinnerIcon(spinnerAngle_, Palette::tertiaryText()));
}
