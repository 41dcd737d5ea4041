// ColumnChooser: the list of a table's data columns with a checkbox each, to show and hide them,
// and a search field that narrows the list by name. It works on the header directly: a checkbox
// is the section's shown state, so the chooser and the header menu never disagree.
#pragma once

#include <QDialog>

class QHeaderView;
class QLineEdit;
class QListWidget;

class ColumnChooser : public QDialog {
    Q_OBJECT
public:
    // Lists sections 1 … count − 1 of `header` (section 0 is the row numbers), named by `names`.
    ColumnChooser(QHeaderView* header, const QStringList& names, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }

private:
    void narrow(const QString& text);

    QHeaderView* header_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
};
