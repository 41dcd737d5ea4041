// The Go to Row dialog: a number field, the choice of order, a line for problems and the buttons.
#include "app/table/GoToRowDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/Localization.h"

GoToRowDialog::GoToRowDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("goToRowDialog"));
    setWindowTitle(Localization::text("goto.title"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("goToRowNumber"));
    // Digits only, with the grouping a user may paste ("1,234,567").
    number_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9][0-9,. ']*")), this));
    form->addRow(Localization::text("goto.row_number"), number_);
    layout->addLayout(form);
    displayedOrder_ = new QRadioButton(Localization::text("goto.displayed_order"), this);
    displayedOrder_->setObjectName(QStringLiteral("goToDisplayedOrder"));
    // Radio buttons under one parent exclude each other, so exactly one order is chosen from the
    // start and fileOrder_->isChecked() alone tells which.
    displayedOrder_->setChecked(true);
    fileOrder_ = new QRadioButton(Localization::text("goto.file_order"), this);
    fileOrder_->setObjectName(QStringLiteral("goToFileOrder"));
    layout->addWidget(displayedOrder_);
    layout->addWidget(fileOrder_);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("goToRowProblem"));
    problem_->setWordWrap(true);
    problem_->hide();
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Localization::text("goto.go"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK does not close the dialog: a usable number only goes out through goRequested. The
    // validator does not stop a click on OK with an empty field, so the text is checked again
    // here.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        QString digits = number_->text();
        // Dropping everything but digits turns "1,234,567" into 1234567. An empty field or a
        // number too large for 64 bits clears `ok`; "0" parses but is refused, as rows count from
        // 1.
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        bool ok = false;
        const qlonglong number = digits.toLongLong(&ok);
        if (!ok || number < 1) {
            showProblem(Localization::text("goto.invalid"));
            return;
        }
        // Hide the old problem before emitting: a directly connected receiver may call
        // showProblem() during the emit, and hiding afterwards would wipe its message.
        problem_->hide();
        emit goRequested(number, fileOrder_->isChecked());
    });
}

void GoToRowDialog::showProblem(const QString& text) {
    problem_->setText(text);
    problem_->show();
}

void GoToRowDialog::reset() {
    problem_->hide();
    problem_->clear();
    // With the old number selected, typing replaces it.
    number_->selectAll();
    number_->setFocus();
}
