// SourceReading: the sources the file reader does not read itself: standard input ("-"),
// compressed files, recognised by their first bytes (their rows indexed while they arrive), and
// text in UTF-16, UTF-32 or another encoding, which is transcoded before its rows are indexed. Each arrives whole in
// one buffer.
#pragma once

#include <optional>
#include <string>

#include "engine/core/ByteBuffer.h"
#include "engine/formats/input/StreamedDecompression.h"

struct SourceBytes {
    ByteBuffer bytes;
    std::optional<std::string> compression;          // the compression's name, when there was one
    std::string detectionPath;                       // the name whose extension tells the format
    std::optional<RowIndex> index;                   // rows indexed while a compressed stream arrived
    TabularFormat indexFormat = TabularFormat::csv;  // the format `index` was built for
    std::uint8_t delimiter = ',';                    // the delimiter `index` was built with
    double indexingSeconds = 0;                      // time the index took, waiting excluded
    std::optional<bool> validUtf8;                   // whether `bytes` are UTF-8, when checked as they arrived
    std::optional<PassedRows> passedRows;            // the first rows of `index`, read as they arrived
};

namespace SourceReading {

// The path that stands for standard input.
inline constexpr const char* kStandardInput = "-";

// Reads standard input when `path` is "-" (compressed or not), the compressed file at `path`
// decompressed (`member` chooses a zip archive's member; `following` says what to do while it
// arrives), or a file starting with a UTF-16 or UTF-32 byte-order mark or plainly in another
// encoding than UTF-8 (mapped, not indexed). Nothing for any other file, which the file reader
// reads and indexes. A zip archive on standard input is kept in an unnamed temporary file, so
// that a reading with another member (a pipe can be read once) starts from it.
std::optional<SourceBytes> readUnlessPlainFile(const std::string& path, const std::string& member,
                                               const StreamFollowing& following = {});

// Forgets a zip archive kept from standard input, for a process whose standard input was
// replaced by another (tests).
void forgetStandardInputArchive();

}  // namespace SourceReading
