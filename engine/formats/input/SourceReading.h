// SourceReading: the sources the file reader does not read itself: standard input ("-"),
// compressed files, recognised by their first bytes, and text in UTF-16 or UTF-32, which is
// transcoded before its rows are indexed. Each arrives whole in one buffer.
#pragma once

#include <optional>
#include <string>

#include "engine/core/ByteBuffer.h"

struct SourceBytes {
    ByteBuffer bytes;
    std::optional<std::string> compression;  // the compression's name, when there was one
    std::string detectionPath;               // the name whose extension tells the format
};

namespace SourceReading {

// The path that stands for standard input.
inline constexpr const char* kStandardInput = "-";

// Reads standard input when `path` is "-" (compressed or not), the compressed file at `path`
// decompressed (`member` chooses a zip archive's member), or a file starting with a UTF-16 or
// UTF-32 byte-order mark. Nothing for any other file, which the file reader reads and indexes.
std::optional<SourceBytes> readUnlessPlainFile(const std::string& path, const std::string& member);

}  // namespace SourceReading
