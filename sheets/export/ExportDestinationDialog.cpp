// The export sheet's save and folder dialogs.
#include "sheets/export/ExportDestinationDialog.h"

#include <QFileDialog>

namespace {

// Sets up what the two dialogs share and returns the dialog unopened, so each caller can still
// choose accept mode, file mode and labels before calling open().
QFileDialog* exportDialog(QWidget* parent, const QString& startFolder, DestinationChosen chosen) {
    auto* dialog = new QFileDialog(parent);
    // open() returns at once, so no caller is left to delete the dialog. Without this, each one
    // would stay a hidden child until the parent died.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDirectory(startFolder);
    // Cancelling emits no fileSelected, which is how a cancelled dialog stays silent. The callback
    // is moved into the connection and lives as long as the dialog.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty()) chosen(path);
    });
    return dialog;
}

}  // namespace

void chooseExportFile(QWidget* parent, const QString& startFolder, const QString& proposedName, ExportFormat format,
                      DestinationChosen chosen) {
    QFileDialog* dialog = exportDialog(parent, startFolder, std::move(chosen));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (format == ExportFormat::csv) {
        dialog->setNameFilters({QStringLiteral("Comma-separated text (*.csv)"), QStringLiteral("All files (*)")});
        // A name typed without an extension gets this one: "orders" is returned as "orders.csv".
        dialog->setDefaultSuffix(QStringLiteral("csv"));
    } else {
        dialog->setNameFilters({QStringLiteral("JSON Lines text (*.jsonl)"), QStringLiteral("Plain text (*.txt)"),
                                QStringLiteral("All files (*)")});
        dialog->setDefaultSuffix(QStringLiteral("jsonl"));
    }
    dialog->selectFile(proposedName);
    dialog->open();
}

void chooseExportFolder(QWidget* parent, const QString& startFolder, DestinationChosen chosen) {
    QFileDialog* dialog = exportDialog(parent, startFolder, std::move(chosen));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowTitle(QStringLiteral("Choose Output Folder"));
    // Relabels the confirm button, so it names the action like the title does.
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose Output Folder"));
    dialog->open();
}
