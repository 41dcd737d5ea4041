// SheetDialog: the frame shared by the window's modal sheets. It is window-modal (a sheet where
// the platform has sheets), deletes itself when closed (Escape closes it), and comes in three
// forms:
// - the plain form: a bold heading, the content column, and a "Close" row at the bottom;
// - the tool form: a header row (icon and heading, a flexible space, the "Close" button), a
//   divider, and the content column below it, edge to edge, for the sheet to pad itself;
// - the bare frame, for sheets that draw their own header and buttons.
#pragma once

#include <QDialog>
#include <QIcon>

class QHBoxLayout;
class QVBoxLayout;

class SheetDialog : public QDialog {
    Q_OBJECT
public:
    // The plain form; `title` is the sheet's heading, shown in bold at the top.
    SheetDialog(const QString& title, QWidget* parent);
    // The tool form; `title` and `icon` make the header row's label.
    SheetDialog(const QString& title, const QIcon& icon, QWidget* parent);
    // The tool form with the icon of the symbol `iconSymbol`.
    SheetDialog(const QString& title, const char* iconSymbol, QWidget* parent);

protected:
    // The bare frame: modality and lifetime as above, no heading and no "Close" row; the whole
    // dialog is contentLayout(), without margins.
    explicit SheetDialog(QWidget* parent);

    // The column the sheet's own content goes into.
    QVBoxLayout* contentLayout() const { return content_; }
    // The tool form's header row, for items between the flexible space and "Close"
    // (insert them at headerLayout()->count() - 1). Null in the other forms.
    QHBoxLayout* headerLayout() const { return header_; }
    // The tool form's slot between the flexible space and "Close"; null in the other forms.
    QHBoxLayout* headerAccessoryLayout() const { return headerAccessories_; }

private:
    void setUpWindow(const QString& title);

    QVBoxLayout* content_ = nullptr;            // owned by the dialog's layout
    QHBoxLayout* header_ = nullptr;             // owned by the dialog's layout; tool form only
    QHBoxLayout* headerAccessories_ = nullptr;  // owned by header_; tool form only
};
