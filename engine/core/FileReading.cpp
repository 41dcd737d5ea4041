// File reading into one anonymous, huge-page-advised buffer. On the machines we measure, that
// costs about as much as counting the file's lines, while touching a file mapping page by page
// costs twice as much; so a file that fits is read, not mapped.
//
// A line-based file larger than half of the memory this process can still get is mapped
// read-only instead: a copy would crowd out the row index, the operations' own memory and every
// other program, while the page cache keeps what is used of a mapping and drops the rest. Only
// the row index (12 bytes per row) then has to fit. JSON arrays are always read, because the
// loader rewrites them into rows in memory of their own anyway.
//
// Only regular files are read: a FIFO could block forever and a device never end. A file that
// cannot fit in the memory left is refused before its first byte is read, and one that shrinks
// or is rewritten while it is read is reported instead of loading as partial data.
#include "engine/core/FileReading.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "engine/core/MemoryBudget.h"
#include "engine/core/TabularEngineError.h"

namespace {
constexpr std::size_t kReadChunk = 2u << 20;           // one huge page per read call
constexpr std::size_t kDetectionWindow = 64u << 10;    // more than format detection looks at
constexpr std::uint64_t kOverlapThreshold = 8u << 20;  // smaller files are read, then indexed
constexpr std::uint64_t kReadFinished = 1ull << 63;    // flag bit in the shared progress word
constexpr std::uint64_t kIndexBytesPerRow = sizeof(RowOffsets::value_type) + sizeof(RowLengths::value_type);

std::atomic<std::uint64_t> mappingThresholdOverride{0};  // 0: half of the memory available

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

// Faults in the pages of `buffer` from `from` on, ahead of the reader, on a thread of its own:
// the kernel zeroes every fresh page before use, and doing that beside the copy instead of inside
// it takes it off the read's critical path. Populating never changes bytes already written, so
// the reader may overtake it safely; where the kernel lacks the advice this does nothing.
class PageFaultAhead {
public:
    PageFaultAhead(ByteBuffer& buffer, std::size_t from) {
#ifdef MADV_POPULATE_WRITE
        static constexpr std::size_t kStep = 8u << 20;
        const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto base = reinterpret_cast<std::uintptr_t>(buffer.mutableData());
        const std::uintptr_t first = (base + from + pageSize - 1) / pageSize * pageSize;
        const std::uintptr_t last = (base + buffer.size()) / pageSize * pageSize;
        if (first >= last) return;
        thread_ = std::thread([first, last] {
            for (std::uintptr_t at = first; at < last; at += kStep) {
                const std::size_t length = std::min<std::uintptr_t>(kStep, last - at);
                if (madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0) return;
            }
        });
#else
        (void)buffer;
        (void)from;
#endif
    }
    ~PageFaultAhead() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

// Reads the rest of the file while another thread indexes what has arrived. Returns the bytes
// read so far in total; the index is complete up to the last whole 64-byte block.
std::size_t readWhileIndexing(int file, ByteBuffer& buffer, std::size_t filled, RowIndexer& indexer,
                              double& indexingSeconds) {
    PageFaultAhead faultAhead(buffer, filled);
    std::atomic<std::uint64_t> progress{filled};  // bytes available, plus kReadFinished at the end
    std::exception_ptr indexError;
    std::thread indexingThread([&] {
        try {
            while (true) {
                const std::uint64_t state = progress.load(std::memory_order_acquire);
                const auto start = std::chrono::steady_clock::now();
                // A backlog of whole pieces is scanned on the cores the reader and the page fetcher
                // leave free, and once every byte has arrived, what is left on every core.
                const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
                const unsigned threads = (state & kReadFinished) ? cores : std::max(1u, cores > 2 ? cores - 2 : 1);
                indexer.scanAvailable(std::string_view(buffer.data(), state & ~kReadFinished), threads);
                indexingSeconds += secondsSince(start);
                if (state & kReadFinished) break;
                progress.wait(state, std::memory_order_acquire);
            }
        } catch (...) {
            indexError = std::current_exception();
        }
    });

    std::exception_ptr readError;
    try {
        while (filled < buffer.size()) {
            const std::size_t got =
                readFully(file, buffer.mutableData() + filled, std::min(kReadChunk, buffer.size() - filled));
            filled += got;
            if (got == 0) break;
            progress.store(filled, std::memory_order_release);
            progress.notify_one();
        }
    } catch (...) {
        readError = std::current_exception();
    }
    progress.store(filled | kReadFinished, std::memory_order_release);
    progress.notify_one();
    indexingThread.join();
    if (readError) std::rethrow_exception(readError);
    if (indexError) std::rethrow_exception(indexError);
    return filled;
}
// Brings the pages of a file mapping into memory ahead of the index scan, on a thread of its own,
// so that the disk reads and the page-table work overlap the scan instead of stopping it at every
// fault. It stays at most kLead bytes ahead: pages fetched further ahead of a file larger than
// memory could be dropped again before the scan gets to them. Where the kernel lacks the advice,
// or the file was cut short, it stops and the scan faults the pages in itself.
class MappedReadAhead {
public:
    static constexpr std::uint64_t kStep = 8u << 20;
    static constexpr std::uint64_t kLead = 256u << 20;

    explicit MappedReadAhead(const ByteBuffer& bytes) {
#ifdef MADV_POPULATE_READ
        const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto base = reinterpret_cast<std::uintptr_t>(bytes.data());
        const std::uint64_t size = (bytes.size() + pageSize - 1) / pageSize * pageSize;
        thread_ = std::thread([this, base, size] {
            for (std::uint64_t at = 0; at < size; at += kStep) {
                std::uint64_t done = scanned_.load(std::memory_order_acquire);
                while (at >= done + kLead && done != kStopped) {
                    scanned_.wait(done, std::memory_order_acquire);
                    done = scanned_.load(std::memory_order_acquire);
                }
                if (done == kStopped) return;
                const std::uint64_t length = std::min(kStep, size - at);
                if (madvise(reinterpret_cast<void*>(base + at), length, MADV_POPULATE_READ) != 0) return;
            }
        });
#else
        (void)bytes;
#endif
    }
    ~MappedReadAhead() {
        scanned_.store(kStopped, std::memory_order_release);
        scanned_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    MappedReadAhead(const MappedReadAhead&) = delete;
    MappedReadAhead& operator=(const MappedReadAhead&) = delete;

    // The scan has reached byte `position`.
    void scannedTo(std::uint64_t position) {
        scanned_.store(position, std::memory_order_release);
        scanned_.notify_one();
    }

private:
    static constexpr std::uint64_t kStopped = ~std::uint64_t{0};
    std::atomic<std::uint64_t> scanned_{0};
    std::thread thread_;
};

// Indexes the rows of a mapping front to back, with the pages fetched ahead of the scan.
RowIndex indexMappedRows(RowSyntax syntax, std::uint8_t delimiter, const ByteBuffer& bytes,
                         std::uint64_t maxRowLength) {
    RowIndexer indexer(syntax, delimiter, bytes.size(), maxRowLength);
    MappedReadAhead readAhead(bytes);
    const std::string_view all = bytes.view();
    for (std::uint64_t end = MappedReadAhead::kStep; end < all.size(); end += MappedReadAhead::kStep) {
        indexer.scanAvailable(all.substr(0, end));
        readAhead.scannedTo(end);
    }
    return indexer.finish(all);
}

// Files larger than this are mapped instead of read.
std::uint64_t mappingThreshold() {
    const std::uint64_t forced = mappingThresholdOverride.load(std::memory_order_relaxed);
    return forced > 0 ? forced : MemoryBudget::allocatableBytes() / 2;
}

// The row index of `bytes` as sampled from its first `sample` bytes: lines in the sample, scaled
// to the whole size, at 12 bytes a row.
std::uint64_t estimatedIndexBytes(std::string_view sample, std::uint64_t size) {
    std::uint64_t lines = 1;
    for (const char byte : sample) lines += byte == '\n';
    return static_cast<std::uint64_t>(static_cast<double>(size) / static_cast<double>(sample.size()) *
                                      static_cast<double>(lines)) *
           kIndexBytesPerRow;
}

// Maps a line-based file and indexes its rows through the mapping. Returns nothing for a format
// that is not line-based, which the caller then reads whole.
std::optional<IndexedFileRead> mapIndexingRows(const InputFile& file, const std::string& path,
                                               std::uint64_t maxRowLength, FormatDetector detect) {
    ByteBuffer bytes;
    try {
        bytes = ByteBuffer::mapFile(file.descriptor(), file.size());
    } catch (const SystemError& error) {
        // No address space left for the mapping (a limit on it, or every guard slot taken).
        if (error.errorNumber() == ENOMEM) throw ResourceError::fileTooLarge(file.size());
        throw;
    }
    const std::string_view firstBytes = bytes.view().substr(0, kDetectionWindow);
    const DetectedFormat detected = detect(path, firstBytes);
    std::optional<RowSyntax> syntax;
    if (detected.format == TabularFormat::csv || detected.format == TabularFormat::tsv) syntax = RowSyntax::delimited;
    if (detected.format == TabularFormat::jsonl) syntax = RowSyntax::jsonLines;
    if (!syntax) return std::nullopt;
    if (afterFirstReadHook()) afterFirstReadHook()();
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
}  // namespace

ByteBuffer readWholeFile(const std::string& path) {
    InputFile file(path);
    file.requireRoomForCopy();
    ByteBuffer buffer = ByteBuffer::allocate(file.size());
    const std::size_t filled = readFully(file.descriptor(), buffer.mutableData(), buffer.size());
    buffer = appendRemainder(file.descriptor(), std::move(buffer), filled);
    file.checkUnchanged(buffer.size());
    return buffer;
}

void setAfterFirstReadForTesting(std::function<void()> hook) { afterFirstReadHook() = std::move(hook); }

void setMappingThresholdForTesting(std::uint64_t bytes) {
    mappingThresholdOverride.store(bytes, std::memory_order_relaxed);
}

IndexedFileRead readFileIndexingRows(const std::string& path, std::uint64_t maxRowLength, FormatDetector detect) {
    InputFile file(path);
    const std::uint64_t expectedSize = file.size();
    if (expectedSize > mappingThreshold()) {
        if (std::optional<IndexedFileRead> mapped = mapIndexingRows(file, path, maxRowLength, detect)) {
            return std::move(*mapped);
        }
    }
    file.requireRoomForCopy();
    ByteBuffer buffer = ByteBuffer::allocate(expectedSize);
    std::size_t filled =
        readFully(file.descriptor(), buffer.mutableData(), std::min<std::size_t>(expectedSize, kDetectionWindow));
    if (afterFirstReadHook()) afterFirstReadHook()();
    const bool complete = filled < kDetectionWindow;  // the file ended inside the detection window
    if (complete) {
        buffer = appendRemainder(file.descriptor(), std::move(buffer), filled);
        file.checkUnchanged(buffer.size());
    }

    const DetectedFormat detected = detect(path, std::string_view(buffer.data(), complete ? buffer.size() : filled));
    IndexedFileRead result{ByteBuffer(), detected.format, detected.delimiter, std::nullopt, 0};
    std::optional<RowSyntax> syntax;  // how the rows are found, for the line-based formats
    if (result.format == TabularFormat::csv || result.format == TabularFormat::tsv) syntax = RowSyntax::delimited;
    if (result.format == TabularFormat::jsonl) syntax = RowSyntax::jsonLines;
    if (!syntax || complete || expectedSize < kOverlapThreshold) {
        if (!complete) {
            {
                std::optional<PageFaultAhead> faultAhead;
                if (expectedSize >= kOverlapThreshold) faultAhead.emplace(buffer, filled);
                filled += readFully(file.descriptor(), buffer.mutableData() + filled, buffer.size() - filled);
            }
            buffer = appendRemainder(file.descriptor(), std::move(buffer), filled);
            file.checkUnchanged(buffer.size());
        }
        result.bytes = std::move(buffer);
        if (syntax) {
            const auto start = std::chrono::steady_clock::now();
            result.index = indexRows(*syntax, result.delimiter, result.bytes.view(), maxRowLength);
            result.indexingSeconds = secondsSince(start);
        }
        return result;
    }

    RowIndexer indexer(*syntax, result.delimiter, expectedSize, maxRowLength);
    filled = readWhileIndexing(file.descriptor(), buffer, filled, indexer, result.indexingSeconds);
    const std::size_t scannedSize = buffer.size();
    buffer = appendRemainder(file.descriptor(), std::move(buffer), filled);
    file.checkUnchanged(buffer.size());
    result.bytes = std::move(buffer);
    if (result.bytes.size() > scannedSize) {
        // The file grew while it was read: index the complete buffer from the start.
        const auto start = std::chrono::steady_clock::now();
        result.index = indexRows(*syntax, result.delimiter, result.bytes.view(), maxRowLength);
        result.indexingSeconds = secondsSince(start);
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    result.index = indexer.finish(result.bytes.view());
    result.indexingSeconds += secondsSince(start);
    return result;
}
