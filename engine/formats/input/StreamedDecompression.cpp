// StreamedDecompression. The decoder runs on a thread of its own and tells every commit to
// Arrivals; the calling thread sleeps until bytes arrive, then scans the whole 64-byte blocks that
// have and validates their UTF-8 (one thread: both are several times faster than any decoder, so
// they keep up and the cores are left to the decoder), reads the delimited rows indexed so far on
// every core every few MiB (DelimitedRowPass, several times slower than the scan), and scans the
// rest on every core when the stream ends. The buffer's address is fixed from the start
// (GrowingBuffer), so the scanned bytes never move.
//
// Failures keep the order a whole decompression would give them: damage found by the decoder
// wins over a row too long for the index found earlier by the scan, which only stops scanning.
// When no thread can be started, the stream is decompressed first and scanned after.
#include "engine/formats/input/StreamedDecompression.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/parallel/EngineThreads.h"
#include "engine/formats/IndexedDatasetBuilders.h"
#include "engine/formats/encoding/EncodingDetection.h"
#include "engine/formats/encoding/Utf8Validation.h"
#include "engine/formats/input/Bzip2Streams.h"
#include "engine/formats/input/GrowingBuffer.h"

namespace {
constexpr std::size_t kDetectionWindow = 64u << 10;  // what format detection looks at
// Indexed rows are read (DelimitedRowPass, on every core) once this much of their text waits.
std::atomic<std::size_t> rowPassStep{StreamedDecompression::kRowPassStep};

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

// The decoder's thread stopped because the reader gave up.
struct ReaderLeft {};

// What the decoder has written, shared between its thread and the reader's.
class Arrivals : public GrowingBuffer::Watcher {
public:
    // `compressedRead` is asked on the decoder's thread how far the input has been read.
    explicit Arrivals(std::function<std::uint64_t()> compressedRead) : compressedRead_(std::move(compressedRead)) {}

    void committed(std::size_t filled) override {
        const std::uint64_t read = compressedRead_();
        std::lock_guard<std::mutex> guard(lock_);
        if (readerLeft_) throw ReaderLeft{};
        filled_ = filled;
        read_ = read;
        arrived_.notify_one();
    }
    void named(const std::string& member) override {
        std::lock_guard<std::mutex> guard(lock_);
        member_ = member;
    }
    // The decoder has finished, with `failure` when it failed.
    void end(std::exception_ptr failure) {
        const std::uint64_t read = compressedRead_();
        std::lock_guard<std::mutex> guard(lock_);
        ended_ = true;
        failure_ = std::move(failure);
        read_ = read;
        arrived_.notify_one();
    }
    // The reader gives up: the decoder stops at its next commit.
    void leave() {
        std::lock_guard<std::mutex> guard(lock_);
        readerLeft_ = true;
    }

    struct State {
        std::size_t filled;  // bytes written and final
        std::uint64_t read;  // compressed bytes read
        bool ended;          // the decoder has finished
    };
    // Waits until more than `seen` bytes are written or the decoder has finished.
    State waitBeyond(std::size_t seen) {
        std::unique_lock<std::mutex> guard(lock_);
        arrived_.wait(guard, [&] { return ended_ || filled_ > seen; });
        return {filled_, read_, ended_};
    }
    std::exception_ptr failure() {
        std::lock_guard<std::mutex> guard(lock_);
        return failure_;
    }
    std::string member() {
        std::lock_guard<std::mutex> guard(lock_);
        return member_;
    }

private:
    std::function<std::uint64_t()> compressedRead_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::size_t filled_ = 0;
    std::uint64_t read_ = 0;
    bool ended_ = false;
    bool readerLeft_ = false;
    std::exception_ptr failure_;
    std::string member_;
};

std::optional<RowSyntax> rowSyntaxOf(TabularFormat format) {
    if (format == TabularFormat::csv || format == TabularFormat::tsv) return RowSyntax::delimited;
    if (format == TabularFormat::jsonl) return RowSyntax::jsonLines;
    return std::nullopt;
}

bool isRegularFile(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

// The reader that follows the decoder: format detection, the row scan, UTF-8 validation, the row
// pass, progress and first rows.
class Follower {
public:
    Follower(const StreamFollowing& following, std::uint64_t compressedSize, Compression compression)
        : following_(following), compressedSize_(compressedSize), compression_(compression) {}

    // Takes in what has arrived: [0, state.filled) of `bytes`.
    void arrived(const char* bytes, const Arrivals::State& state, const std::string& detectionPath) {
        if (following_.progress && state.read != reported_) {
            reported_ = state.read;
            following_.progress(state.read, compressedSize_);
        }
        const std::string_view available(bytes, state.filled);
        if (!decided_ && (state.filled >= kDetectionWindow || state.ended)) decide(available, detectionPath);
        utf8_.take(available);
        if (!indexer_) return;
        const auto start = std::chrono::steady_clock::now();
        try {
            indexer_->scanAvailable(available, 1);
        } catch (...) {
            // Reported after the decoder has finished, unless it fails.
            scanFailure_ = std::current_exception();
            indexer_.reset();
            return;
        }
        if (!state.ended) passRows(available);
        busySeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!state.ended && !firstRowsGiven_ && state.filled >= StreamedDecompression::kFirstRowsAfter) {
            giveFirstRows(available);
        }
    }

    // The result once everything has arrived in `read.bytes`.
    void finish(StreamedRead& read) {
        if (scanFailure_) std::rethrow_exception(scanFailure_);
        read.validUtf8 = utf8_.finish(read.bytes.view());
        if (!decided_) decide(read.bytes.view(), read.detectionPath);
        read.format = detected_.format;
        read.delimiter = detected_.delimiter;
        if (!indexer_) return;
        const auto start = std::chrono::steady_clock::now();
        read.index = indexer_->finish(read.bytes.view());
        if (passed_.rows > 0) {
            passed_.facts.shapes.rows = std::make_shared<const std::vector<std::int64_t>>(std::move(irregularRows_));
            read.passedRows = std::move(passed_);
        }
        read.indexingSeconds =
            busySeconds_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    void decide(std::string_view available, const std::string& detectionPath) {
        decided_ = true;
        if (!following_.detect) return;
        const std::string_view first = available.substr(0, kDetectionWindow);
        detected_ = following_.detect(detectionPath, first);
        // UTF-16 and UTF-32 text is transcoded before its rows are found.
        if (EncodingDetection::fromByteOrderMark(first)) return;
        if (const std::optional<RowSyntax> syntax = rowSyntaxOf(detected_.format)) {
            // Text compresses to about a quarter or less: a first guess for the index's size.
            indexer_.emplace(*syntax, detected_.delimiter, compressedSize_ * 4, following_.maxRowLength);
        }
    }

    // Reads the delimited rows indexed so far whose bytes, and the padding the pass reads past
    // them, have arrived, once rowPassStep of text waits: the load then reads only the rest.
    void passRows(std::string_view available) {
        if (detected_.format != TabularFormat::csv && detected_.format != TabularFormat::tsv) return;
        const RowIndex& rows = indexer_->indexedSoFar();
        if (!rows.header) return;
        std::size_t ready = rows.rowOffsets.size();
        const auto endOf = [&](std::size_t row) { return rows.rowOffsets[row] + rows.rowLengths[row]; };
        while (ready > passed_.rows && endOf(ready - 1) + ByteBuffer::kReadablePadding > available.size()) --ready;
        if (ready == passed_.rows ||
            endOf(ready - 1) - rows.rowOffsets[passed_.rows] < rowPassStep.load(std::memory_order_relaxed))
            return;
        if (passed_.rows == 0) {
            passed_.delimiter = detected_.delimiter;
            passed_.headerFields = delimitedHeaders(available, rows, detected_.delimiter).size();
            passed_.facts.evidence.assign(passed_.headerFields, ColumnEvidence{});
        }
        const DelimitedRowFacts batch = DelimitedRowPass::runRows(
            available, rows.rowOffsets, rows.rowLengths, passed_.rows, ready, static_cast<char>(detected_.delimiter),
            passed_.headerFields, std::vector<ColumnEvidence>(passed_.headerFields));
        irregularRows_.insert(irregularRows_.end(), batch.shapes.rows->begin(), batch.shapes.rows->end());
        passed_.facts.shapes.addFlagsOf(batch.shapes);
        for (std::size_t column = 0; column < passed_.headerFields; ++column)
            passed_.facts.evidence[column].merge(batch.evidence[column]);
        passed_.rows = ready;
    }

    void giveFirstRows(std::string_view available) {
        const RowIndex& rows = indexer_->indexedSoFar();
        const std::size_t count = std::min(rows.rowOffsets.size(), StreamedDecompression::kFirstRows);
        if (count == 0 || !following_.firstRows) return;
        firstRowsGiven_ = true;
        const std::uint64_t end = rows.rowOffsets[count - 1] + rows.rowLengths[count - 1];
        following_.firstRows(available.substr(0, end), detected_.format, detected_.delimiter,
                             Decompression::name(compression_));
    }

    const StreamFollowing& following_;
    std::uint64_t compressedSize_;
    Compression compression_;
    std::uint64_t reported_ = ~std::uint64_t{0};  // the compressed count last reported
    bool decided_ = false;                        // the format has been detected
    DetectedFormat detected_{TabularFormat::csv, ','};
    std::optional<RowIndexer> indexer_;  // while the rows are being indexed
    Utf8Validation::Following utf8_;
    PassedRows passed_;                        // the rows read so far
    std::vector<std::int64_t> irregularRows_;  // theirs, until passed_ is handed out
    std::exception_ptr scanFailure_;
    bool firstRowsGiven_ = false;
    double busySeconds_ = 0;
};
}  // namespace

namespace StreamedDecompression {

void setRowPassStepForTesting(std::size_t bytes) { rowPassStep.store(bytes, std::memory_order_relaxed); }

StreamedRead read(ByteSource& source, Compression compression, const std::string& path, const std::string& member,
                  std::uint64_t compressedSize, const StreamFollowing& following) {
    const unsigned threads = EngineThreads::count();
    // bzip2 of a regular file is read through a mapping, so that its streams can be cut apart.
    ByteBuffer mapped;
    if (compression == Compression::bzip2 && compressedSize > 0 && threads > 1 && isRegularFile(source.descriptor())) {
        try {
            mapped = ByteBuffer::mapFile(source.descriptor(), compressedSize);
        } catch (const std::exception&) {
            // Read as a stream instead.
        }
    }
    std::uint64_t bzip2Decoded = 0;  // written on the decoder's thread only
    Arrivals arrivals([&]() -> std::uint64_t { return mapped.empty() ? source.consumed() : bzip2Decoded; });
    GrowingBuffer output(&arrivals);
    const char* const bytes = output.data();
    const auto decode = [&] {
        try {
            if (!mapped.empty()) {
                Bzip2Streams::decode(mapped.view(), output, bzip2Decoded, threads);
            } else {
                arrivals.named(Decompression::decompressInto(source, compression, member, output));
            }
            arrivals.end(nullptr);
        } catch (...) {
            arrivals.end(std::current_exception());
        }
    };

    StreamedRead result;
    Follower follower(following, compressedSize, compression);
    const std::string plainPath = withoutCompressionExtension(path);
    std::thread decoder;
    try {
        decoder = std::thread(decode);
    } catch (const std::system_error&) {
        decode();  // no thread to be had: decompress first, scan after
    }
    // However the reader leaves, the decoder stops and is joined first.
    struct Join {
        std::thread& decoder;
        Arrivals& arrivals;
        ~Join() {
            if (!decoder.joinable()) return;
            arrivals.leave();
            decoder.join();
        }
    } join{decoder, arrivals};

    std::size_t seen = 0;
    while (true) {
        const Arrivals::State state = arrivals.waitBeyond(seen);
        const std::string memberName = arrivals.member();
        follower.arrived(bytes, state, memberName.empty() ? plainPath : memberName);
        seen = state.filled;
        if (state.ended) break;
    }
    if (decoder.joinable()) decoder.join();
    if (std::exception_ptr failure = arrivals.failure()) std::rethrow_exception(failure);

    const std::string memberName = arrivals.member();
    result.detectionPath = memberName.empty() ? plainPath : memberName;
    result.bytes = std::move(output).finish();
    follower.finish(result);
    return result;
}

}  // namespace StreamedDecompression
