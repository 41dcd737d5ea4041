// SourceReading: a regular file is opened once to look at its first bytes; only a compressed one
// (decompressed with the row scan following, StreamedDecompression), or one in UTF-16, UTF-32 or
// plainly another encoding than UTF-8, is read here. Anything that is not a regular file is left
// to the file reader, which refuses it with the right words.
#include "engine/formats/input/SourceReading.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/MemoryBudget.h"
#include "engine/core/TabularEngineError.h"
#include "engine/formats/encoding/EncodingDetection.h"
#include "engine/formats/input/ByteSource.h"
#include "engine/formats/input/Decompression.h"
#include "engine/formats/input/GrowingBuffer.h"
#include "engine/formats/input/StreamedDecompression.h"

namespace {
constexpr std::size_t kReadStep = 1u << 20;
constexpr std::size_t kEncodingWindow = 64u << 10;  // the first bytes that tell text in another encoding

SourceBytes decompressed(ByteSource& source, Compression compression, const std::string& path,
                         const std::string& member, std::uint64_t compressedSize, const StreamFollowing& following) {
    StreamedRead read = StreamedDecompression::read(source, compression, path, member, compressedSize, following);
    SourceBytes bytes;
    bytes.bytes = std::move(read.bytes);
    bytes.compression = Decompression::name(compression);
    bytes.detectionPath = std::move(read.detectionPath);
    bytes.index = std::move(read.index);
    bytes.indexFormat = read.format;
    bytes.delimiter = read.delimiter;
    bytes.indexingSeconds = read.indexingSeconds;
    bytes.validUtf8 = read.validUtf8;
    bytes.passedRows = std::move(read.passedRows);
    return bytes;
}

SourceBytes readStandardInput(const std::string& member, const StreamFollowing& following) {
    ByteSource source(STDIN_FILENO, false);
    if (const std::optional<Compression> compression =
            Decompression::recognise(source.peek(Decompression::kMagicLength))) {
        return decompressed(source, *compression, "", member, 0, following);
    }
    GrowingBuffer output;
    while (true) {
        char* target = output.writePosition(kReadStep);
        const std::size_t got = source.read(target, std::min(output.room(), kReadStep * 8));
        if (got == 0) break;
        output.commit(got);
    }
    SourceBytes bytes;
    bytes.bytes = std::move(output).finish();
    return bytes;
}
}  // namespace

namespace SourceReading {

std::optional<SourceBytes> readUnlessPlainFile(const std::string& path, const std::string& member,
                                               const StreamFollowing& following) {
    if (path == kStandardInput) return readStandardInput(member, following);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) return std::nullopt;  // the file reader reports why
    ByteSource source(descriptor, true);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) throw SystemError(errno);
    const std::string_view first = source.peek(Decompression::kMagicLength);
    if (const std::optional<Compression> compression = Decompression::recognise(first)) {
        return decompressed(source, *compression, path, member, static_cast<std::uint64_t>(status.st_size), following);
    }
    // Text in UTF-16 or UTF-32, or whose first bytes are plainly not UTF-8, is transcoded before
    // its rows are found: indexing it as it is read would be wasted work. It is mapped whole
    // (the transcoding reads each page once, on every core), or read where it cannot be.
    std::string window(kEncodingWindow, '\0');
    const ssize_t windowBytes = ::pread(descriptor, window.data(), window.size(), 0);
    window.resize(windowBytes > 0 ? static_cast<std::size_t>(windowBytes) : 0);
    if (!EncodingDetection::fromByteOrderMark(first) && !EncodingDetection::plainlyNotUtf8(window)) return std::nullopt;
    SourceBytes result;
    result.detectionPath = path;
    try {
        result.bytes = ByteBuffer::mapFile(descriptor, static_cast<std::size_t>(status.st_size));
        return result;
    } catch (const SystemError&) {
        // No mapping to be had: read instead.
    }
    if (static_cast<std::uint64_t>(status.st_size) > MemoryBudget::allocatableBytes()) {
        throw ResourceError::fileTooLarge(static_cast<std::uint64_t>(status.st_size));
    }
    ByteBuffer bytes = ByteBuffer::allocate(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const std::size_t got = source.read(bytes.mutableData() + filled, bytes.size() - filled);
        if (got == 0) break;
        filled += got;
    }
    if (filled < bytes.size()) throw ResourceError::changedWhileReading();
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace SourceReading
