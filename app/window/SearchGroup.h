// SearchGroup: the toolbar's centre group while a dataset is shown: a magnifying glass, the
// search field, a clear button while there is text, and the regular-expression toggle, drawn
// filled while it is on. Escape in the field clears it. A regular expression that does not
// compile marks the group in red and puts the reason in the field's tooltip. While a search or
// sort runs, a busy mark turns at the field's end.
#pragma once

#include <QWidget>

class BusyIndicator;
class QLineEdit;
class QToolButton;

class SearchGroup : public QWidget {
    Q_OBJECT
public:
    explicit SearchGroup(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QToolButton* clearButton() const { return clear_; }
    QToolButton* regexToggle() const { return regex_; }
    BusyIndicator* busyIndicator() const { return busy_; }

    // Show `query` / `useRegex` without emitting the edit signals below.
    void showQuery(const QString& query);
    void showRegex(bool useRegex);
    // Marks the search text as an invalid pattern with `problem` as the reason; empty clears.
    void showPatternProblem(const QString& problem);
    QString patternProblem() const { return problem_; }
    // Shows the busy mark while the rows for the field's text are being computed.
    void showBusy(bool busy);

signals:
    void queryEdited(const QString& query);  // any change of the field's text by the user
    void returnPressed();
    void regexToggled(bool useRegex);
    void focusChanged(bool focused);  // the field gained or lost keyboard focus

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateClearButton();

    QLineEdit* field_ = nullptr;     // the search text
    QToolButton* clear_ = nullptr;   // visible while the text is not empty
    QToolButton* regex_ = nullptr;   // checkable; checked means regular expression
    BusyIndicator* busy_ = nullptr;  // turns while a search or sort runs
    QString fieldToolTip_;           // the field's tooltip while its pattern is fine
    QString problem_;                // why the pattern does not compile; empty when it does
};
