// SourceReading: the sources the file reader does not read itself: standard input ("-") and
// compressed files, recognised by their first bytes. Both arrive whole in one buffer.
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

// Reads standard input when `path` is "-" (compressed or not), or the compressed file at `path`
// decompressed (`member` chooses a zip archive's member). Nothing for any other file, which the
// file reader reads as it is.
std::optional<SourceBytes> readUnlessPlainFile(const std::string& path, const std::string& member);

}  // namespace SourceReading
