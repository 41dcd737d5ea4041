// SourceReading: a regular file is opened once to look at its first bytes; only a compressed one,
// or one in UTF-16 or UTF-32, is read here. Anything that is not a regular file is left to the file reader, which refuses it
// with the right words.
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

namespace {
constexpr std::size_t kReadStep = 1u << 20;

// `path` without a compression's extension: "rows.csv.gz" is read as "rows.csv".
std::string withoutCompressionExtension(const std::string& path) {
    static const char* const kExtensions[] = {".gz", ".gzip", ".zst", ".zstd", ".bz2", ".xz", ".zip"};
    for (const char* extension : kExtensions) {
        const std::string suffix = extension;
        if (path.size() > suffix.size()) {
            std::string tail = path.substr(path.size() - suffix.size());
            for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (tail == suffix) return path.substr(0, path.size() - suffix.size());
        }
    }
    return path;
}

SourceBytes decompressed(ByteSource& source, Compression compression, const std::string& path,
                         const std::string& member) {
    Decompression::Decompressed result = Decompression::decompress(source, compression, member);
    SourceBytes bytes{std::move(result.bytes), std::string(Decompression::name(compression)), {}};
    bytes.detectionPath = result.memberName.empty() ? withoutCompressionExtension(path) : result.memberName;
    return bytes;
}

SourceBytes readStandardInput(const std::string& member) {
    ByteSource source(STDIN_FILENO, false);
    if (const std::optional<Compression> compression =
            Decompression::recognise(source.peek(Decompression::kMagicLength))) {
        return decompressed(source, *compression, "", member);
    }
    GrowingBuffer output;
    while (true) {
        char* target = output.writePosition(kReadStep);
        const std::size_t got = source.read(target, std::min(output.room(), kReadStep * 8));
        if (got == 0) break;
        output.commit(got);
    }
    return SourceBytes{std::move(output).finish(), std::nullopt, ""};
}
}  // namespace

namespace SourceReading {

std::optional<SourceBytes> readUnlessPlainFile(const std::string& path, const std::string& member) {
    if (path == kStandardInput) return readStandardInput(member);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) return std::nullopt;  // the file reader reports why
    ByteSource source(descriptor, true);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) throw SystemError(errno);
    const std::string_view first = source.peek(Decompression::kMagicLength);
    if (const std::optional<Compression> compression = Decompression::recognise(first)) {
        return decompressed(source, *compression, path, member);
    }
    // UTF-16 and UTF-32 text is transcoded before its rows are found: indexing it as it is read
    // would be wasted work.
    if (!EncodingDetection::fromByteOrderMark(first)) return std::nullopt;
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
    return SourceBytes{std::move(bytes), std::nullopt, path};
}

}  // namespace SourceReading
