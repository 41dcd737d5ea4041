// File reading. A regular file that is read as it stands (CSV, TSV, JSON Lines) is mapped
// read-only and its rows are indexed through the mapping on every engine thread, each thread
// fetching the pages of its piece a few MiB at a time (MADV_POPULATE_READ) while the kernel
// reads ahead of it (MADV_SEQUENTIAL, MADV_WILLNEED). The file's pages stay the page cache's:
// the process owns only the row index, and no fresh memory has to be zeroed for a copy (the
// zeroing used to cost more than the scan, and more still after the machine had been idle).
//
// A mapping sees later writes to the file, so its size and modification time are compared when
// the load ends (and the dataset compares them again after each operation); MappingFaultGuard
// turns a read past a cut end into zeros and an error instead of a crash.
//
// A copy into one anonymous buffer remains for what cannot or should not be mapped: JSON arrays
// (the loader rewrites them in place), files that report no size (/proc), files on network file
// systems, and files the kernel will not map.
//
// Only regular files are read: a FIFO could block forever and a device never end. A file that
// cannot fit in the memory left is refused before its first byte is read, and one that shrinks
// or is rewritten while it is read is reported instead of loading as partial data.
#include "engine/core/FileReading.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "engine/core/MemoryBudget.h"
#include "engine/core/TabularEngineError.h"
#include "engine/core/parallel/EngineThreads.h"

namespace {
constexpr std::size_t kDetectionWindow = 64u << 10;  // more than format detection looks at
constexpr std::uint64_t kIndexBytesPerRow = sizeof(RowOffsets::value_type) + sizeof(RowLengths::value_type);

// Files of at most this many bytes are copied instead of mapped; tests raise it to reach the copy.
std::atomic<std::uint64_t> mappingThreshold{0};

std::function<void()>& afterFirstReadHook() {
    static std::function<void()> hook;
    return hook;
}

// What a file that is not regular is, in words.
const char* kindOfSpecialFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// An open regular file and what fstat said about it before the first byte was read. Closes the
// descriptor on every path out of the reader.
class InputFile {
public:
    explicit InputFile(const std::string& path) {
        // Non-blocking, so that opening a FIFO does not wait for a writer; it is refused below.
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        // Named in the text, so that of several files handed over at once the failing one is known.
        if (descriptor_ < 0) throw SystemError(errno, path);
        try {
            if (::fstat(descriptor_, &before_) != 0) throw SystemError(errno);
            sizeIsContent_ = !isPseudoFileSystem(descriptor_);
            if (S_ISDIR(before_.st_mode)) throw SystemError(EISDIR);
            if (!S_ISREG(before_.st_mode)) throw ResourceError::notRegularFile(kindOfSpecialFile(before_.st_mode));
            const int flags = ::fcntl(descriptor_, F_GETFL);
            if (flags < 0 || ::fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK) != 0) throw SystemError(errno);
        } catch (...) {
            ::close(descriptor_);
            throw;
        }
    }
    ~InputFile() { ::close(descriptor_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int descriptor() const { return descriptor_; }
    // Throws ResourceError::fileTooLarge when a copy of the file cannot fit in memory.
    void requireRoomForCopy() const {
        if (size() > MemoryBudget::allocatableBytes()) throw ResourceError::fileTooLarge(size());
    }
    // True for a file on a network file system: there every fault of a mapping is a round trip,
    // and another machine's writes can pull pages out from under it, so a copy wins.
    bool onNetworkFileSystem() const {
        struct statfs system {};
        if (::fstatfs(descriptor_, &system) != 0) return false;
        switch (static_cast<unsigned long>(system.f_type)) {
            case 0x6969:      // NFS
            case 0x517B:      // SMB
            case 0xFF534D42:  // CIFS
            case 0xFE534D42:  // SMB2
            case 0x01021997:  // 9P
            case 0x00C36400:  // Ceph
                return true;
            default: return false;
        }
    }
    // The size the file had when opened; 0 for files such as those in /proc that report none,
    // and for the kernel's files whose reported size is not their content's (see below).
    std::uint64_t size() const {
        return sizeIsContent_ && before_.st_size > 0 ? static_cast<std::uint64_t>(before_.st_size) : 0;
    }

    // Throws ResourceError::changedWhileReading when fewer bytes came than the file had, when it
    // is shorter now, or when it kept its size but was written to. A file that grew is fine: its
    // new bytes were read as well.
    void checkUnchanged(std::uint64_t bytesRead) const {
        struct stat after {};
        if (::fstat(descriptor_, &after) != 0) throw SystemError(errno);
        const bool shrank = bytesRead < size() || after.st_size < before_.st_size;
        const bool rewritten =
            size() > 0 && after.st_size == before_.st_size &&
            (after.st_mtim.tv_sec != before_.st_mtim.tv_sec || after.st_mtim.tv_nsec != before_.st_mtim.tv_nsec);
        if (shrank || rewritten) throw ResourceError::changedWhileReading();
    }

    // True when the file is longer now than when it was opened.
    bool grew() const {
        struct stat now {};
        return ::fstat(descriptor_, &now) == 0 && now.st_size > before_.st_size;
    }

private:
    // sysfs reports a page (4096) as the size of every attribute, whatever it holds; proc, debugfs
    // and the like make up their sizes too. Their files are read to their end instead.
    static bool isPseudoFileSystem(int descriptor) {
        struct statfs system {};
        if (::fstatfs(descriptor, &system) != 0) return false;
        switch (static_cast<unsigned long>(system.f_type)) {
            case 0x62656572UL:  // sysfs
            case 0x9fa0UL:      // proc
            case 0x64626720UL:  // debugfs
            case 0x74726163UL:  // tracefs
            case 0x73636673UL:  // securityfs
            case 0x62656570UL:  // configfs
            case 0x63677270UL:  // cgroup2
            case 0x27e0ebUL:    // cgroup
                return true;
            default: return false;
        }
    }

    int descriptor_ = -1;
    struct stat before_ {};
    bool sizeIsContent_ = true;  // st_size is the number of bytes a read gives
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads up to `count` bytes at `target`; returns how many arrived (fewer only at end of file).
std::size_t readFully(int file, char* target, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::read(file, target + filled, count - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw SystemError(errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

// Appends everything left in `file` after the expected size (pipes, /proc, a growing file).
ByteBuffer appendRemainder(int file, ByteBuffer buffer, std::size_t filled) {
    std::string rest;
    char chunk[65536];
    while (true) {
        const std::size_t got = readFully(file, chunk, sizeof chunk);
        rest.append(chunk, got);
        if (got < sizeof chunk) break;
    }
    if (rest.empty()) {
        buffer.truncate(filled);
        return buffer;
    }
    ByteBuffer larger = ByteBuffer::allocate(filled + rest.size());
    if (filled > 0) std::memcpy(larger.mutableData(), buffer.data(), filled);
    std::memcpy(larger.mutableData() + filled, rest.data(), rest.size());
    return larger;
}

// The row index of `bytes` as sampled from its first `sample` bytes: lines in the sample, scaled
// to the whole size, at 12 bytes a row.
std::uint64_t estimatedIndexBytes(std::string_view sample, std::uint64_t size) {
    std::uint64_t lines = 1;
    for (const char *at = sample.data(), *end = at + sample.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
        ++lines;
    }
    return static_cast<std::uint64_t>(static_cast<double>(size) / static_cast<double>(sample.size()) *
                                      static_cast<double>(lines)) *
           kIndexBytesPerRow;
}

std::optional<RowSyntax> rowSyntaxOf(TabularFormat format) {
    if (format == TabularFormat::csv || format == TabularFormat::tsv) return RowSyntax::delimited;
    if (format == TabularFormat::jsonl) return RowSyntax::jsonLines;
    return std::nullopt;
}

// Indexes the rows of a mapping on every engine thread. Before each thread scans a step of its
// piece, it has the step's pages mapped in one call and asks the kernel to start reading the
// step after it. Where the kernel lacks the advice, or the file was cut short, the scan faults
// the pages in itself (and MappingFaultGuard answers a cut with zeros).
RowIndex indexMappedRows(RowSyntax syntax, std::uint8_t delimiter, const ByteBuffer& bytes,
                         std::uint64_t maxRowLength) {
    RowIndexer indexer(syntax, delimiter, bytes.size(), maxRowLength);
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uint64_t size = bytes.size();
    indexer.setBeforeScan([pageSize, base, size](std::uint64_t begin, std::uint64_t end) {
        const std::uintptr_t first = (base + begin) & ~(pageSize - 1);
        const std::uint64_t aheadEnd = std::min<std::uint64_t>(size, end + RowIndexer::kBeforeScanStep);
        if (end < aheadEnd) {
            const std::uintptr_t ahead = (base + end) & ~(pageSize - 1);
            madvise(reinterpret_cast<void*>(ahead), base + aheadEnd - ahead, MADV_WILLNEED);
        }
#ifdef MADV_POPULATE_READ
        madvise(reinterpret_cast<void*>(first), base + end - first, MADV_POPULATE_READ);
#else
        (void)first;
#endif
    });
    return indexer.finish(bytes.view());
}

// Maps a line-based file and indexes its rows through the mapping. Returns nothing when the
// file is better copied: a format that is not line-based, a file system that cannot map it, or
// no MappingFaultGuard slot left.
std::optional<IndexedFileRead> mapIndexingRows(const InputFile& file, const std::string& path,
                                               std::uint64_t maxRowLength, FormatDetector detect, bool firstTry) {
    ByteBuffer bytes;
    try {
        bytes = ByteBuffer::mapFile(file.descriptor(), file.size());
    } catch (const SystemError& error) {
        // No address space left for the mapping (a limit on it).
        if (error.errorNumber() == ENOMEM) throw ResourceError::fileTooLarge(file.size());
        return std::nullopt;
    }
    const std::string_view firstBytes = bytes.view().substr(0, kDetectionWindow);
    const DetectedFormat detected = detect(path, firstBytes);
    const std::optional<RowSyntax> syntax = rowSyntaxOf(detected.format);
    if (!syntax) return std::nullopt;
    if (firstTry && afterFirstReadHook()) afterFirstReadHook()();
    if (estimatedIndexBytes(firstBytes, bytes.size()) > MemoryBudget::allocatableBytes()) {
        throw ResourceError::fileTooLarge(bytes.size());
    }

    IndexedFileRead result{ByteBuffer(), detected.format, detected.delimiter, std::nullopt, 0};
    const auto start = std::chrono::steady_clock::now();
    bytes.adviseSequential(true);
    try {
        result.index = indexMappedRows(*syntax, result.delimiter, bytes, maxRowLength);
    } catch (...) {
        // Zeros where the file was cut off can make an over-long row: the cut is the news.
        if (bytes.lostFileBytes()) throw ResourceError::changedWhileReading();
        throw;
    }
    bytes.adviseSequential(false);  // from now on rows are read where the user looks
    result.indexingSeconds = secondsSince(start);
    if (bytes.lostFileBytes()) throw ResourceError::changedWhileReading();
    file.checkUnchanged(bytes.size());
    result.bytes = std::move(bytes);
    return result;
}

// Reads the whole file into one anonymous buffer; the hook runs after the first block.
ByteBuffer copyWholeFile(const InputFile& file, bool runHook) {
    file.requireRoomForCopy();
    ByteBuffer buffer = ByteBuffer::allocate(file.size());
    std::size_t filled = readFully(file.descriptor(), buffer.mutableData(), std::min(buffer.size(), kDetectionWindow));
    if (runHook && afterFirstReadHook()) afterFirstReadHook()();
    filled += readFully(file.descriptor(), buffer.mutableData() + filled, buffer.size() - filled);
    buffer = appendRemainder(file.descriptor(), std::move(buffer), filled);
    file.checkUnchanged(buffer.size());
    return buffer;
}

IndexedFileRead readIndexingRows(const std::string& path, std::uint64_t maxRowLength, FormatDetector detect,
                                 bool firstTry) {
    // The engine's threads start before the file takes its share of the address space: once
    // started they stay, and none has to start when memory is short.
    EngineThreads::count();
    InputFile file(path);
    if (file.size() > mappingThreshold.load(std::memory_order_relaxed) && !file.onNetworkFileSystem()) {
        if (std::optional<IndexedFileRead> mapped = mapIndexingRows(file, path, maxRowLength, detect, firstTry)) {
            // A file that grew while it was indexed is mapped again at its new size, once: its
            // rows are taken as they stand when that second scan ends.
            if (firstTry && file.grew()) return readIndexingRows(path, maxRowLength, detect, false);
            return std::move(*mapped);
        }
    }
    ByteBuffer bytes = copyWholeFile(file, firstTry);
    const DetectedFormat detected = detect(path, bytes.view().substr(0, kDetectionWindow));
    IndexedFileRead result{std::move(bytes), detected.format, detected.delimiter, std::nullopt, 0};
    if (const std::optional<RowSyntax> syntax = rowSyntaxOf(result.format)) {
        const auto start = std::chrono::steady_clock::now();
        result.index = indexRows(*syntax, result.delimiter, result.bytes.view(), maxRowLength);
        result.indexingSeconds = secondsSince(start);
    }
    return result;
}
}  // namespace

ByteBuffer readWholeFile(const std::string& path) {
    EngineThreads::count();
    InputFile file(path);
    return copyWholeFile(file, false);
}

void setAfterFirstReadForTesting(std::function<void()> hook) { afterFirstReadHook() = std::move(hook); }

void setMappingThresholdForTesting(std::uint64_t bytes) { mappingThreshold.store(bytes, std::memory_order_relaxed); }

IndexedFileRead readFileIndexingRows(const std::string& path, std::uint64_t maxRowLength, FormatDetector detect) {
    return readIndexingRows(path, maxRowLength, detect, true);
}
