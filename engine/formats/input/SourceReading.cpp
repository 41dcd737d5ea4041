// SourceReading: a regular file is opened once to look at its first bytes; only a compressed one
// (decompressed with the row scan following, StreamedDecompression), or one in UTF-16, UTF-32 or
// plainly another encoding than UTF-8, is read here. Anything that is not a regular file is left
// to the file reader, which refuses it with the right words.
#include "engine/formats/input/SourceReading.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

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

// A zip archive that arrives on standard input, kept in an unnamed temporary file for the rest of
// the process: choosing one of its members reads the archive again, and a pipe can be read once.
// -1 until one arrives.
int standardInputArchive = -1;
std::mutex standardInputArchiveLock;

// Copies what is left of `source` into an unnamed temporary file; its descriptor.
int spooled(ByteSource& source) {
    std::FILE* file = std::tmpfile();
    if (!file) throw SystemError(errno);
    const int descriptor = ::dup(::fileno(file));
    std::fclose(file);
    if (descriptor < 0) throw SystemError(errno);
    std::string chunk(kReadStep, '\0');
    for (std::size_t got; (got = source.read(chunk.data(), chunk.size())) > 0;) {
        for (std::size_t written = 0; written < got;) {
            const ssize_t step = ::write(descriptor, chunk.data() + written, got - written);
            if (step < 0 && errno == EINTR) continue;
            if (step < 0) {
                const int error = errno;
                ::close(descriptor);
                throw SystemError(error);
            }
            written += static_cast<std::size_t>(step);
        }
    }
    return descriptor;
}

// The spooled archive from its start, as a source of its own.
SourceBytes readStandardInputArchive(int archive, const std::string& member, const StreamFollowing& following) {
    const int descriptor = ::dup(archive);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || ::lseek(descriptor, 0, SEEK_SET) != 0) {
        const int error = errno;
        if (descriptor >= 0) ::close(descriptor);
        throw SystemError(error);
    }
    ByteSource source(descriptor, true);
    return decompressed(source, Compression::zip, "", member, static_cast<std::uint64_t>(status.st_size), following);
}

SourceBytes readStandardInput(const std::string& member, const StreamFollowing& following) {
    std::unique_lock archiveGuard(standardInputArchiveLock);
    if (standardInputArchive >= 0) return readStandardInputArchive(standardInputArchive, member, following);
    ByteSource source(STDIN_FILENO, false);
    if (const std::optional<Compression> compression =
            Decompression::recognise(source.peek(Decompression::kMagicLength))) {
        if (*compression == Compression::zip) {
            standardInputArchive = spooled(source);
            return readStandardInputArchive(standardInputArchive, member, following);
        }
        archiveGuard.unlock();
        return decompressed(source, *compression, "", member, 0, following);
    }
    archiveGuard.unlock();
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

void forgetStandardInputArchive() {
    const std::lock_guard guard(standardInputArchiveLock);
    if (standardInputArchive >= 0) ::close(standardInputArchive);
    standardInputArchive = -1;
}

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
