// The load entry: read a file once into a huge-page buffer, detect its format, build the dataset.
#include "engine/TabularEngine.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/DelimitedRowIndexer.h"
#include "engine/TabularEngineError.h"

// Keeps the number beside its message, so callers can tell errors apart without comparing text.
SystemError::SystemError(int errorNumber) : std::runtime_error(std::strerror(errorNumber)), errorNumber_(errorNumber) {}

namespace {
// The default is the largest length that fits in 32 bits. It is atomic because loads may read it
// while another thread sets it; relaxed order is enough, since no other data is published through
// it.
std::atomic<std::uint64_t> maximumRowLengthValue{std::numeric_limits<std::uint32_t>::max()};

// Trailing slashes are dropped first, so /data/set/ gives set. The loop keeps one character, so a
// path of slashes alone ends as / and yields an empty name.
std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::size_t slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Closes a file descriptor on every path out of readWholeFile.
struct FileDescriptor {
    // Negative when open failed, in which case there is nothing to close. Do not copy this struct:
    // each copy would close the same descriptor.
    int value;
    ~FileDescriptor() {
        if (value >= 0) ::close(value);
    }
};

// Both load entries end here. Empty input is rejected before any builder runs, and ownership of
// the buffer passes to the builder chosen.
DatasetPtr buildByFormat(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                         TabularFormat format, double startTime) {
    using namespace TabularEngine;
    if (data.empty()) throw TabularEngineError::emptyFile();
    switch (format) {
        case TabularFormat::tsv:
            return buildDelimitedDataset(std::move(data), std::move(fileURL), std::move(fileName), format,
                                         FormatDetection::kTab, startTime);
        case TabularFormat::jsonl:
            return buildJSONLDataset(std::move(data), std::move(fileURL), std::move(fileName), startTime);
        case TabularFormat::json:
            return buildJSONArrayDataset(std::move(data), std::move(fileURL), std::move(fileName), startTime);
        case TabularFormat::csv: {
            // Sniffed in its own statement because the call below moves `data`, and the order in
            // which arguments are evaluated is not fixed.
            const std::uint8_t delimiter = FormatDetection::sniffCSVDelimiter(data.view());
            return buildDelimitedDataset(std::move(data), std::move(fileURL), std::move(fileName), format, delimiter,
                                         startTime);
        }
    }
    // Reached only when `format` matches none of the cases above.
    throw TabularEngineError::emptyFile();
}
}  // namespace

namespace TabularEngine {

// The steady clock does not jump when the system time is changed. Its zero point is arbitrary, so
// only differences between two calls mean anything.
double currentTimeSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::uint64_t maximumRowLength() { return maximumRowLengthValue.load(std::memory_order_relaxed); }

// Applies to the whole process until set again; buildDelimitedDataset reads the limit once per
// load, so a change affects later loads.
void setMaximumRowLengthForTesting(std::uint64_t length) {
    maximumRowLengthValue.store(length, std::memory_order_relaxed);
}

// Reads in two stages: first up to the size fstat reported, then, if that was filled, on to the
// end of the file. The second stage normally costs a single read that returns 0.
ByteBuffer readWholeFile(const std::string& path) {
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    // errno is copied into the exception before unwinding runs the destructor, whose close could
    // change it.
    if (file.value < 0) throw SystemError(errno);
    struct stat info {};
    if (::fstat(file.value, &info) != 0) throw SystemError(errno);
    // Opening a directory read-only can succeed, so it is refused here, before a buffer is
    // allocated; no call has failed, hence the explicit error number.
    if (S_ISDIR(info.st_mode)) throw SystemError(EISDIR);

    // Read into one anonymous, huge-page-advised buffer: on these machines that costs about as
    // much as counting the file's lines, while touching a file mapping page by page costs twice that.
    std::size_t capacity = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    ByteBuffer buffer = ByteBuffer::allocate(capacity);
    std::size_t filled = 0;
    while (filled < capacity) {
        // read may deliver less than asked, so each turn continues at `filled`. EINTR means a
        // signal arrived before any data, and the same read is repeated.
        const ssize_t got = ::read(file.value, buffer.mutableData() + filled, capacity - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw SystemError(errno);
        }
        if (got == 0) break;  // the file shrank while we read it
        filled += static_cast<std::size_t>(got);
    }
    // Skipped after an early end: if 1000 bytes were expected and 600 came, the file has already
    // reported its end.
    if (filled == capacity) {
        // Files whose size stat cannot tell (pipes, /proc) or that grew: read the rest in steps.
        std::string rest;
        char chunk[65536];
        while (true) {
            const ssize_t got = ::read(file.value, chunk, sizeof chunk);
            if (got < 0) {
                if (errno == EINTR) continue;
                throw SystemError(errno);
            }
            if (got == 0) break;
            rest.append(chunk, static_cast<std::size_t>(got));
        }
        if (!rest.empty()) {
            // The dataset needs one contiguous buffer, so both parts are joined in a new one.
            // Until this returns, `buffer`, `rest` and `larger` are all in memory.
            ByteBuffer larger = ByteBuffer::allocate(filled + rest.size());
            if (filled > 0) std::memcpy(larger.mutableData(), buffer.data(), filled);
            std::memcpy(larger.mutableData() + filled, rest.data(), rest.size());
            return larger;
        }
    }
    // Cuts off the part that was never filled when the file shrank, so the view ends at the last
    // byte read.
    buffer.truncate(filled);
    return buffer;
}

DatasetPtr loadFile(const std::string& path) {
    ByteBuffer bytes = readWholeFile(path);
    const TabularFormat format = FormatDetection::detect(path, bytes.view());
    std::string fileName = lastPathComponent(path);
    // Taken after reading and format detection, so the reported parse duration leaves out the disk
    // time.
    const double startTime = currentTimeSeconds();
    return buildByFormat(std::move(bytes), path, std::move(fileName), format, startTime);
}

DatasetPtr loadData(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName, TabularFormat format) {
    const double startTime = currentTimeSeconds();
    return buildByFormat(std::move(data), std::move(fileURL), std::move(fileName), format, startTime);
}

DatasetPtr buildDelimitedDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                                 TabularFormat format, std::uint8_t delimiter, double startTime) {
    DelimitedRowIndex index = indexDelimitedRows(data.view(), maximumRowLength());
    // The header is a pair of byte offsets, start and end; a missing or zero-length one means
    // there is no row to name the columns.
    if (!index.header || index.header->first >= index.header->second) throw TabularEngineError::emptyFile();

    std::vector<std::string> headers =
        parseDelimitedRow(data.view(), static_cast<std::int64_t>(index.header->first),
                          static_cast<std::int64_t>(index.header->second), delimiter, 0);
    std::vector<ColumnType> types =
        inferColumnTypes(data.view(), format, delimiter, headers, index.rowOffsets, index.rowLengths);
    // Measured before the dataset is constructed; the factor turns seconds into milliseconds, 0.25
    // into 250.
    const double parseDurationMs = (currentTimeSeconds() - startTime) * 1000.0;
    // `data` may be moved only now, after the header and types have been read through its view.
    // The row index holds offsets rather than pointers, so it stays valid with the moved buffer.
    return std::make_shared<const TabularDataset>(std::move(data), std::move(fileURL), std::move(fileName), format,
                                                  delimiter, std::move(headers), std::move(types),
                                                  std::move(index.rowOffsets), std::move(index.rowLengths),
                                                  parseDurationMs);
}

}  // namespace TabularEngine
