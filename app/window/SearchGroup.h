// SearchGroup: the toolbar's centre group while a dataset is shown: a magnifying glass, the
// search field, a clear button while there is text, and the regular-expression toggle.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class SearchGroup : public QWidget {
    Q_OBJECT
public:
    explicit SearchGroup(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QToolButton* clearButton() const { return clear_; }
    QToolButton* regexToggle() const { return regex_; }

    // Show `query` / `useRegex` without emitting the edit signals below.
    void showQuery(const QString& query);
    void showRegex(bool useRegex);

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

    QLineEdit* field_ = nullptr;    // the search text
    QToolButton* clear_ = nullptr;  // visible while the text is not empty
    QToolButton* regex_ = nullptr;  // checkable; checked means regular expression
};
