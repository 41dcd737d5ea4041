// FeedbackView: the sheet in which a user writes a bug report, a feature idea or a format problem
// and sends it to the maker through FeedbackClient. When sending fails it shows why and offers
// the e-mail fallback, which copies the support address to the clipboard and opens the mail
// program with a pre-filled message. The sheet takes no dataset and attaches no file content.
//
// States: editing → submitting → succeeded, or → editing again with the error banner. The e-mail
// fallback works in every state and only sets the notice under the form.
#pragma once

#include <QString>
#include <QTimer>
#include <optional>

#include "services/FeedbackCategory.h"
#include "services/FeedbackDiagnostics.h"
#include "ui/SheetDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class FeedbackView : public SheetDialog {
    Q_OBJECT
public:
    // Everything the sheet shows, local to one presentation.
    struct State {
        FeedbackCategory category = FeedbackCategory::bugReport;
        QString message;                          // as typed
        QString email;                            // optional reply address, as typed
        bool includeSystemInfo = true;            // attach the three system facts
        bool isSubmitting = false;                // a submission is in flight
        bool didSucceed = false;                  // the last submission succeeded
        std::optional<QString> errorMessage;      // shown in the error banner
        std::optional<QString> mailStatusNotice;  // the outcome of the e-mail fallback
        FeedbackDiagnostics diagnostics;          // facts shown and sent, taken when the sheet opens
    };

    explicit FeedbackView(QWidget* parent);

    const State& state() const { return state_; }
    // Whether Send may run: a long enough message, nothing in flight, not yet sent.
    bool canSubmit() const;

signals:
    void submissionFinished();  // a submission succeeded or failed and the sheet shows it

private:
    void buildHeader();
    void buildBanners();
    void buildForm();
    void buildButtonRow();

    void submit();
    void openMailClient();
    // Brings every widget in line with the state.
    void refresh();
    void advanceSpinner();

    State state_;
    QString supportEmail_;  // the configured support address
    int spinnerAngle_ = 0;  // degrees; the send button's spinner while submitting
    QTimer spinnerTimer_;   // turns the spinner while submitting

    // Widgets, owned by the dialog.
    QWidget* successBanner_ = nullptr;
    QWidget* errorBanner_ = nullptr;
    QLabel* errorText_ = nullptr;
    QComboBox* categoryMenu_ = nullptr;
    QLabel* minimumHint_ = nullptr;
    QPlainTextEdit* messageEditor_ = nullptr;
    QLineEdit* emailField_ = nullptr;
    QCheckBox* systemInfoBox_ = nullptr;
    QLabel* summaryLine_ = nullptr;
    QWidget* noticeRow_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* sendButton_ = nullptr;
};
