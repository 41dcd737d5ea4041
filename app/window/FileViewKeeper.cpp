// The shown file's view, written to the store a moment after it changes.
#include "app/window/FileViewKeeper.h"

// Delays writes with a single-shot timer: viewChanged() replaces the pending view and restarts the
// countdown, and flush() stores the last one under the current identity. Without an identity,
// changes are dropped.
FileViewKeeper::FileViewKeeper(QObject* parent) : QObject(parent) {
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(writeDelayMs);
    connect(&writeTimer_, &QTimer::timeout, this, &FileViewKeeper::flush);
}

FileViewKeeper::~FileViewKeeper() { flush(); }

std::optional<FileView> FileViewKeeper::showFile(const TabularDataset* dataset) {
    // Must come before identity_ changes, or the previous file's pending view would be stored
    // under the new file.
    flush();
    identity_ = dataset ? FileViewStore::identityOf(*dataset) : std::nullopt;
    return identity_ ? store_.find(*identity_) : std::nullopt;
}

void FileViewKeeper::viewChanged(const FileView& view) {
    if (!identity_) return;
    pending_ = view;
    writeTimer_.start();
}

void FileViewKeeper::forget() {
    writeTimer_.stop();
    pending_.reset();
    if (identity_) store_.forget(*identity_);
}

void FileViewKeeper::flush() {
    writeTimer_.stop();
    if (identity_ && pending_) store_.remember(*identity_, *pending_);
    pending_.reset();
}
