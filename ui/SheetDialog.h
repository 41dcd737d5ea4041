// SheetDialog: the frame shared by the window's modal sheets. It is window-modal (a sheet where
// the platform has sheets) and deletes itself when closed. It comes in three shapes: a bold
// heading above the content with a "Close" row below it; a header row (icon and title, a
// flexible space, the sheet's own header widgets, "Close") over a divider and an edge-to-edge
// content column; or the bare frame, for sheets that draw their own header and buttons.
// Escape closes every shape.
#pragma once

#include <QDialog>

class QHBoxLayout;
class QVBoxLayout;

class SheetDialog : public QDialog {
    Q_OBJECT
public:
    // `title` is the sheet's heading, shown in bold at the top; "Close" sits in a row at the bottom.
    SheetDialog(const QString& title, QWidget* parent);
    // A header row: the icon `iconSymbol` and `title` in headline font, a flexible space,
    // headerAccessoryLayout(), then "Close"; a divider below; content without outer margins.
    SheetDialog(const QString& title, const char* iconSymbol, QWidget* parent);

protected:
    // The bare frame: modality and lifetime as above, no heading and no "Close" row; the whole
    // dialog is contentLayout(), without margins.
    explicit SheetDialog(QWidget* parent);

    // The column the sheet's own content goes into.
    QVBoxLayout* contentLayout() const { return content_; }
    // The header row's slot between the flexible space and "Close"; null in the heading shape.
    QHBoxLayout* headerAccessoryLayout() const { return headerAccessories_; }

private:
    QVBoxLayout* content_ = nullptr;              // owned by the dialog's layout
    QHBoxLayout* headerAccessories_ = nullptr;    // owned by the header row, when there is one
};
