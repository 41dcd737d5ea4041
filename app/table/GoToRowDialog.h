// GoToRowDialog: asks for a row number, counted in the order shown or in the file's order. It
// stays open until the table has found the row (accept()) or tells why not (showProblem()).
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QRadioButton;

class GoToRowDialog : public QDialog {
    Q_OBJECT
public:
    explicit GoToRowDialog(QWidget* parent = nullptr);

    QLineEdit* numberField() const { return number_; }
    QRadioButton* fileOrderButton() const { return fileOrder_; }
    // Clears the problem line and selects the number, for the next use.
    void reset();
    // Shows why the last request found no row; the dialog stays open.
    void showProblem(const QString& text);

signals:
    // The user asked for row `number` (1-based) in file order or in the displayed order.
    void goRequested(std::int64_t number, bool fileOrder);

private:
    QLineEdit* number_ = nullptr;
    QRadioButton* displayedOrder_ = nullptr;
    QRadioButton* fileOrder_ = nullptr;
    QLabel* problem_ = nullptr;
};
