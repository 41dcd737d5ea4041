// SheetDialog: the frame shared by the window's modal sheets. It is window-modal (a sheet where
// the platform has sheets), deletes itself when closed, and offers the standard header and
// "Close" row that every sheet starts from.
#pragma once

#include <QDialog>

class QVBoxLayout;

class SheetDialog : public QDialog {
    Q_OBJECT
public:
    // `title` is the sheet's heading, shown in bold at the top.
    SheetDialog(const QString& title, QWidget* parent);

protected:
    // The column the sheet's own content goes into, between the heading and the "Close" row.
    QVBoxLayout* contentLayout() const { return content_; }

private:
    QVBoxLayout* content_ = nullptr;  // owned by the dialog's layout
};
