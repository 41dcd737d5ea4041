// AtomicFileWriter: writes a file so that its destination is either left as it was or fully
// replaced. Bytes go to a temporary file in the destination's folder (same file system, so the
// final rename is atomic), which is flushed to disk and then renamed over the destination. A
// writer destroyed before commit() removes its temporary file.
//
// The replacement keeps what the destination was: an existing file's permissions (and its owner
// and group, as far as the process may set them) pass to the new file, and a destination that is
// a symbolic link keeps the link: the file it points to is the one replaced.
//
//     AtomicFileWriter file("/out/orders.csv");   // throws SystemError, e.g. "Permission denied"
//     file.write(bytes);                          // as many times as needed
//     file.commit();                              // the destination now holds every byte
#pragma once

#include <string>
#include <string_view>

class AtomicFileWriter {
public:
    // Creates the temporary file beside `destination`; throws SystemError when it cannot.
    explicit AtomicFileWriter(std::string destination);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Appends `bytes`; throws SystemError on a failed write (the destination stays untouched).
    void write(std::string_view bytes);
    // Flushes to disk and renames over the destination; throws SystemError on failure. Call once.
    void commit();

    // The file that commit() replaces: the destination, or the file its symbolic links lead to.
    const std::string& target() const { return destination_; }
    // Removes the temporary files that interrupted writers to the same file left behind (see
    // removeStaleTemporaryFiles).
    void removeStaleTemporaries() const;

private:
    void discard();

    std::string destination_;    // final path, symbolic links followed
    std::string temporaryPath_;  // hidden sibling of the destination while writing
    int descriptor_ = -1;        // open temporary file, or -1 after commit/discard
    int registrySlot_ = -1;      // where the temporary path is registered for signal clean-up
};

// Writes `bytes` to `destination` atomically; throws SystemError.
void writeFileAtomically(const std::string& destination, std::string_view bytes);

// Removes the temporary files of every writer still open. Safe to call from a signal handler:
// the command line calls it when it is interrupted, before it ends.
void removeUnfinishedTemporaryFiles();

// Removes temporary files that an interrupted writer left in `folder` for destinations whose
// name starts with `namePrefix`: hidden files of the writer's own naming, owned by this user and
// untouched for an hour. Errors are ignored; this is tidying up.
void removeStaleTemporaryFiles(const std::string& folder, const std::string& namePrefix);
