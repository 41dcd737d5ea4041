// Decompression: compressed input recognised by its first bytes (gzip, also of several members;
// zstd; bzip2, also of several streams; xz; a zip archive holding one table file), decompressed
// as a stream into one buffer. Damage and truncation fail the load with the compressed offset
// where they were found: nothing partial is handed on.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "engine/formats/input/ByteSource.h"

enum class Compression { gzip, zstd, bzip2, xz, zip };

namespace Decompression {

// Bytes needed to recognise every format.
inline constexpr std::size_t kMagicLength = 6;

// The compression whose magic number `firstBytes` starts with.
std::optional<Compression> recognise(std::string_view firstBytes);
// "gzip", "zstd", "bzip2", "xz", "zip".
const char* name(Compression compression);

struct Decompressed {
    ByteBuffer bytes;
    std::string memberName;  // the zip member read; empty for the stream formats
};

// Decompresses everything `source` delivers. For zip, reads the member named `member`, or the
// only table file when `member` is empty. Throws TabularEngineError for damaged or truncated
// data, ArchiveMemberChoice when a zip archive holds several table files and none was named.
Decompressed decompress(ByteSource& source, Compression compression, const std::string& member);

}  // namespace Decompression

// A zip archive with several table files and no member chosen: what() names them; the window
// offers them as a choice.
class ArchiveMemberChoice : public std::runtime_error {
public:
    explicit ArchiveMemberChoice(std::vector<std::string> members);
    const std::vector<std::string> members;
};
