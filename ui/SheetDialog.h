// SheetDialog: the frame shared by the window's modal sheets. It is window-modal (a sheet where
// the platform has sheets) and deletes itself when closed. It comes in three shapes: the plain
// frame (heading, content, "Close" row), the tool sheet (a header row with an icon, the title and
// "Close", a divider, then the content), and the bare frame for sheets that draw their own header
// and buttons.
#pragma once

#include <QDialog>

class QVBoxLayout;

class SheetDialog : public QDialog {
    Q_OBJECT
public:
    // The plain frame: `title` in bold at the top, the content, a "Close" row at the bottom.
    SheetDialog(const QString& title, QWidget* parent);
    // The tool sheet: a header row of the icon `symbolName`, `title` in headline font, a flexible
    // space and "Close"; a divider below it; the content fills the rest. Escape closes every shape.
    SheetDialog(const QString& title, const char* symbolName, QWidget* parent);

protected:
    // The bare frame: modality and lifetime as above, no heading and no "Close" row; the whole
    // dialog is contentLayout(), without margins.
    explicit SheetDialog(QWidget* parent);

    // The column the sheet's own content goes into.
    QVBoxLayout* contentLayout() const { return content_; }

private:
    QVBoxLayout* content_ = nullptr;  // owned by the dialog's layout
};
