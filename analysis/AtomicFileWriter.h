// AtomicFileWriter: writes a file so that its destination is either left as it was or fully
// replaced. Bytes go to a temporary file in the destination's folder (same file system, so the
// final rename is atomic), which is flushed to disk and then renamed over the destination. A
// writer destroyed before commit() removes its temporary file.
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

private:
    void discard();

    std::string destination_;    // final path
    std::string temporaryPath_;  // hidden sibling of the destination while writing
    int descriptor_ = -1;        // open temporary file, or -1 after commit/discard
};

// Writes `bytes` to `destination` atomically; throws SystemError.
void writeFileAtomically(const std::string& destination, std::string_view bytes);
