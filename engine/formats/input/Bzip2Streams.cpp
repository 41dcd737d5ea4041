// Bzip2Streams. A piece is the streams that start in [start, stop): its decoder goes on past
// `stop` until a stream ends, so a mark that lay inside a stream only shows as a piece that does
// not start where its predecessor ended; from there on the file is decoded in order. Pieces hold
// at most kPieceOutput bytes of output (a ring of 2 × threads of them is the memory this costs);
// a larger one is decoded again when its turn comes, in order, straight into the output.
#include "engine/formats/input/Bzip2Streams.h"

#include <bzlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <exception>
#include <memory>

#include "engine/core/parallel/OrderedBlockPipeline.h"
#include "engine/formats/input/Decompression.h"

namespace {
constexpr std::uint64_t kPieceInput = 64u << 10;  // compressed bytes a piece starts streams in
constexpr std::size_t kPieceOutput = 2u << 20;    // the most output a piece holds (pbzip2: two streams)
constexpr std::size_t kOutputStep = 4u << 20;     // the least room the in-order decoder is offered
constexpr std::size_t kMarkLength = 10;           // "BZh", the digit and the block magic
// Decoders at once, at most: each holds about 3.7 MiB of tables and two pieces' output in the
// ring, so eight of them stay within 64 MiB over the load's own memory on any machine.
constexpr unsigned kMostDecoders = 8;

// "BZh" + '1'…'9' + 0x314159265359 (a block) or 0x177245385090 (the end of an empty stream).
bool isStreamMark(std::string_view file, std::uint64_t at) {
    if (at + kMarkLength > file.size()) return false;
    const char* bytes = file.data() + at;
    if (bytes[3] < '1' || bytes[3] > '9') return false;
    return std::memcmp(bytes + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
           std::memcmp(bytes + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0;
}

// libbz2's allocations, kept per thread from one stream to the next: a decoder's tables take
// megabytes, which fresh from the system cost a page fault per 4 KiB for every stream.
struct AllocationCache {
    struct Kept {
        void* raw;  // the block as malloc gave it, its size in front
        std::size_t size;
    };
    std::vector<Kept> kept;
    ~AllocationCache() {
        for (const Kept& block : kept) std::free(block.raw);
    }
};
thread_local AllocationCache allocationCache;
constexpr std::size_t kHeader = alignof(std::max_align_t);  // the size in front of each block

void* cachedAllocate(void*, int items, int size) {
    const std::size_t wanted = static_cast<std::size_t>(items) * static_cast<std::size_t>(size);
    std::vector<AllocationCache::Kept>& kept = allocationCache.kept;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].size == wanted) {
            void* raw = kept[i].raw;
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
            return static_cast<char*>(raw) + kHeader;
        }
    }
    void* raw = std::malloc(wanted + kHeader);
    if (!raw) return nullptr;
    *static_cast<std::size_t*>(raw) = wanted;
    return static_cast<char*>(raw) + kHeader;
}

void cachedFree(void*, void* pointer) {
    if (!pointer) return;
    void* raw = static_cast<char*>(pointer) - kHeader;
    std::vector<AllocationCache::Kept>& kept = allocationCache.kept;
    if (kept.size() >= 4) {
        std::free(raw);
        return;
    }
    kept.push_back({raw, *static_cast<std::size_t*>(raw)});
}

// Output of a piece: room for kPieceOutput bytes, allocated once per slot and reused.
struct PieceOutput {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    bool full = false;  // the piece's output did not fit

    char* writePosition() {
        if (!bytes) bytes.reset(new char[kPieceOutput]);  // not zeroed: only written pages cost memory
        return bytes.get() + size;
    }
    std::size_t room() const { return kPieceOutput - size; }
    void commit(std::size_t count) { size += count; }
};

struct Piece {
    std::uint64_t start = 0;    // offset of its first stream
    std::uint64_t stop = 0;     // streams starting before this offset belong to it
    std::uint64_t endedAt = 0;  // offset after its last stream
    PieceOutput output;
    std::exception_ptr failure;  // damage or truncation found in it
};

// Ends the in-order run at the first piece that cannot be appended as it is.
struct Unusable {};

// Decodes the streams starting in [start, stop) of `file` into `output` (PieceOutput or
// GrowingBuffer), each to its end; returns the offset after the last one. `decoded`, when given,
// follows the input before each commit.
template <typename Output>
std::uint64_t decodeStreams(std::string_view file, std::uint64_t start, std::uint64_t stop, Output& output,
                            std::uint64_t* decoded) {
    std::uint64_t at = start;
    bz_stream stream{};
    bool active = false;
    struct End {
        bz_stream& stream;
        bool& active;
        ~End() {
            if (active) BZ2_bzDecompressEnd(&stream);
        }
    } end{stream, active};
    while (at < stop) {
        stream = bz_stream{};
        stream.bzalloc = &cachedAllocate;
        stream.bzfree = &cachedFree;
        if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) throw std::bad_alloc();
        active = true;
        while (true) {
            const std::uint64_t left = file.size() - at;
            if (left == 0) Decompression::damaged("bzip2", at, true);
            stream.next_in = const_cast<char*>(file.data() + at);
            stream.avail_in = static_cast<unsigned>(std::min<std::uint64_t>(left, 1u << 30));
            char* target;
            std::size_t room;
            if constexpr (std::is_same_v<Output, PieceOutput>) {
                target = output.writePosition();
                room = output.room();
                if (room == 0) {
                    output.full = true;
                    return at;
                }
            } else {
                target = output.writePosition(kOutputStep);
                room = output.room();
            }
            stream.next_out = target;
            stream.avail_out = static_cast<unsigned>(std::min<std::size_t>(room, 1u << 30));
            const unsigned offered = stream.avail_out;
            const int result = BZ2_bzDecompress(&stream);
            at = static_cast<std::uint64_t>(stream.next_in - file.data());
            if (decoded) *decoded = at;
            output.commit(offered - stream.avail_out);
            if (result == BZ_STREAM_END) break;
            if (result != BZ_OK) Decompression::damaged("bzip2", at, false);
        }
        BZ2_bzDecompressEnd(&stream);
        active = false;
    }
    return at;
}
}  // namespace

namespace Bzip2Streams {

std::uint64_t nextStreamMark(std::string_view file, std::uint64_t from) {
    while (from < file.size()) {
        const void* found = memmem(file.data() + from, file.size() - from, "BZh", 3);
        if (!found) break;
        const auto at = static_cast<std::uint64_t>(static_cast<const char*>(found) - file.data());
        if (isStreamMark(file, at)) return at;
        from = at + 1;
    }
    return file.size();
}

void decode(std::string_view file, GrowingBuffer& output, std::uint64_t& decoded, unsigned threads) {
    decoded = 0;
    // One stream, or one thread: in order, as it comes.
    if (threads < 2 || nextStreamMark(file, 1) == file.size()) {
        decodeStreams(file, 0, file.size(), output, &decoded);
        return;
    }
    threads = std::min(threads, kMostDecoders);
    std::uint64_t cutAt = 0;     // start of the next piece to cut
    std::uint64_t expected = 0;  // where the next piece taken must start
    try {
        OrderedBlockPipeline::run<Piece>(
            threads,
            [&](Piece& piece) {
                if (cutAt >= file.size()) return false;
                piece.start = cutAt;
                piece.stop = nextStreamMark(file, std::min<std::uint64_t>(cutAt + kPieceInput, file.size()));
                cutAt = piece.stop;
                return true;
            },
            [&](Piece& piece) {
                piece.output.size = 0;
                piece.output.full = false;
                piece.failure = nullptr;
                try {
                    piece.endedAt = decodeStreams(file, piece.start, piece.stop, piece.output, nullptr);
                } catch (...) {
                    piece.failure = std::current_exception();
                }
            },
            [&](const Piece& piece) {
                if (piece.start != expected) throw Unusable{};
                if (piece.output.full) {
                    // Too large to hold apart: decoded here, in order, while the workers go on.
                    expected = decodeStreams(file, piece.start, piece.stop, output, &decoded);
                    return;
                }
                if (piece.failure) std::rethrow_exception(piece.failure);
                if (piece.output.size > 0) {
                    std::memcpy(output.writePosition(piece.output.size), piece.output.bytes.get(), piece.output.size);
                    decoded = piece.endedAt;
                    output.commit(piece.output.size);
                }
                expected = piece.endedAt;
            });
    } catch (const Unusable&) {
        decodeStreams(file, expected, file.size(), output, &decoded);
        return;
    }
    // The last piece ends the file; a stream running past it was reported as truncated.
    if (expected < file.size()) decodeStreams(file, expected, file.size(), output, &decoded);
}

}  // namespace Bzip2Streams
