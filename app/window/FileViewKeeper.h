// FileViewKeeper: keeps the view of the file a window shows in the FileViewStore. The window
// tells it when another file shows (it answers with the view stored for that file) and hands it
// every change of the view; the changes are written a moment later, so a column dragged wider
// writes once, not per pixel. Switching files and destroying the keeper write what is pending.
//
//     keeper.viewChanged(currentView());                  // after each change
//     if (auto view = keeper.showFile(*dataset)) apply(*view);
#pragma once

#include <QObject>
#include <QTimer>
#include <optional>

#include "app/window/FileViewStore.h"

class FileViewKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int writeDelayMs = 300;  // from the last change to the write

    explicit FileViewKeeper(QObject* parent = nullptr);
    ~FileViewKeeper() override;

    // Writes what is pending for the previous file, then follows `dataset` (null: no file) and
    // returns the view stored for it, if any.
    std::optional<FileView> showFile(const TabularDataset* dataset);
    // The shown file's view is now `view`; it is written after writeDelayMs.
    void viewChanged(const FileView& view);
    // Forgets the shown file's stored view, and any change not written yet.
    void forget();
    // Writes a pending change now.
    void flush();

private:
    FileViewStore store_;
    std::optional<FileViewStore::Identity> identity_;  // the shown file; none for the sample and standard input
    std::optional<FileView> pending_;                  // a change not written yet
    QTimer writeTimer_;
};
