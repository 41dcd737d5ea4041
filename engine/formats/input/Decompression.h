// Decompression: compressed input recognised by its first bytes (gzip, also of several members;
// zstd; bzip2, also of several streams; xz; a zip archive holding one table file), decompressed
// as a stream into one growing buffer. Damage and truncation fail the load with the compressed offset
// where they were found: nothing partial is handed on.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "engine/formats/input/ByteSource.h"
#include "engine/formats/input/GrowingBuffer.h"

enum class Compression { gzip, zstd, bzip2, xz, zip };

namespace Decompression {

// Bytes needed to recognise every format.
inline constexpr std::size_t kMagicLength = 6;

// The compression whose magic number `firstBytes` starts with.
std::optional<Compression> recognise(std::string_view firstBytes);
// "gzip", "zstd", "bzip2", "xz", "zip".
const char* name(Compression compression);

// Decompresses everything `source` delivers into `output` and returns the zip member read (empty
// for the stream formats). For zip, reads the member named `member`, or the only table file when
// `member` is empty. Throws TabularEngineError for damaged or truncated data, ArchiveMemberChoice
// when a zip archive holds several table files and none was named.
std::string decompressInto(ByteSource& source, Compression compression, const std::string& member,
                           GrowingBuffer& output);

// Throws the error of damaged (or, when `truncated`, cut short) `format` data found at `offset`
// of the compressed file.
[[noreturn]] void damaged(const char* format, std::uint64_t offset, bool truncated);

}  // namespace Decompression

// A zip archive with several table files and no member chosen: what() names them; the window
// offers them as a choice.
class ArchiveMemberChoice : public std::runtime_error {
public:
    explicit ArchiveMemberChoice(std::vector<std::string> members);
    const std::vector<std::string> members;
};
