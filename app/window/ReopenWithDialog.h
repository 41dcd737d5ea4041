// ReopenWithDialog: File ▸ Reopen With…, the reading choices for the open file in place of
// detection: encoding (a common one from the list or any ICU name typed), delimiter, quotes,
// header row, lines to skip, comment prefix and, for a JSON object wrapping several arrays, the
// key to open. It starts from the choices the file was last opened with; Reopen hands them back.
//
//     auto* dialog = new ReopenWithDialog(current, dataset->loadFacts.jsonKeys, window);
//     connect(dialog, &QDialog::accepted, [=] { session.reopen(path, dialog->options()); });
//     dialog->open();
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "engine/formats/LoadOptions.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class ReopenWithDialog : public QDialog {
    Q_OBJECT
public:
    // `current`: the choices shown at first; `jsonKeys`: the keys of a wrapping JSON object that
    // hold arrays (the key choice shows when there are several).
    ReopenWithDialog(const LoadOptions& current, const std::vector<std::string>& jsonKeys, QWidget* parent = nullptr);

    // The choices as the dialog shows them; the zip member is kept from `current`.
    LoadOptions options() const;
    // The common encodings the list offers after "Automatic", by their ICU names.
    static const std::vector<const char*>& commonEncodings();

private:
    void updateAcceptable();

    LoadOptions base_;  // what the dialog does not show (the zip member)
    QComboBox* encoding_ = nullptr;
    QComboBox* delimiter_ = nullptr;
    QLineEdit* otherDelimiter_ = nullptr;  // one ASCII character, used with "Other"
    QComboBox* quotes_ = nullptr;
    QCheckBox* header_ = nullptr;
    QSpinBox* skip_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QComboBox* jsonKey_ = nullptr;  // null unless the file wraps several arrays
    QPushButton* reopen_ = nullptr;
};
