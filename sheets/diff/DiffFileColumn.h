// DiffFileColumn: one side of the diff sheet's selection row: the chosen file's name (or a
// placeholder) in caption semibold on one line, and below it the button that chooses the file,
// optionally a small "use the window's file" button, and a busy indicator shown while the
// side's file loads.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// A small indeterminate progress bar, hidden, that keeps its place in the layout when hidden.
QProgressBar* makeDiffBusyIndicator(QWidget* parent);

class DiffFileColumn : public QWidget {
    Q_OBJECT
public:
    // `chooseKey` names the choose button's text; `offerCurrent` adds the "diff.use_current" button.
    DiffFileColumn(const QString& placeholder, const char* chooseKey, bool offerCurrent, QWidget* parent = nullptr);

    // The file name shown; an empty name shows the placeholder.
    void setFileName(const QString& fileName);
    // The name line as shown (the file name or the placeholder), before eliding.
    QString shownName() const { return shownName_; }
    void setBusy(bool busy);
    bool isBusy() const;

signals:
    void chooseRequested();
    void useCurrentRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showName();

    QString placeholder_;
    QString shownName_;
    QLabel* name_ = nullptr;
    QProgressBar* busy_ = nullptr;
};
