// Decompression with ISA-L (gzip: about twice zlib's speed), libzstd, libbz2, liblzma and
// libarchive (zip). Each decoder writes straight into the caller's GrowingBuffer from a 1 MiB
// input block, so a reader can follow the output as it grows. bzip2 of several streams in a
// regular file is decoded on every core by Bzip2Streams.
#include "engine/formats/input/Decompression.h"

#include <archive.h>
#include <archive_entry.h>
#include <bzlib.h>
#include <isa-l/igzip_lib.h>
#include <lzma.h>
#include <zstd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/TabularEngineError.h"
#include "engine/formats/input/GrowingBuffer.h"

// Turns a compressed ByteSource into plain bytes in a GrowingBuffer: recognise() tells the format
// from the first bytes, and decompressInto() hands over to its decoder. The four stream decoders
// share one cycle: refill an InputBlock, let the library write at writePosition(), commit what it
// wrote, take back the unread input. They commit before checking the result, so output that
// precedes damage stays in the buffer. Damage leaves as an exception through damaged(), with an
// offset in the compressed file. Zip goes through libarchive, which pulls blocks by callback, and
// its member is chosen by name.
void Decompression::damaged(const char* format, std::uint64_t offset, bool truncated) {
    throw TabularEngineError::invalidFormat(std::string("The ") + format + " data " +
                                            (truncated ? "is cut short" : "is damaged") + " at byte " +
                                            std::to_string(offset) + " of the compressed file.");
}

namespace {
constexpr std::size_t kInputBlock = 1u << 20;
constexpr std::size_t kOutputStep = 4u << 20;  // the least room a decoder is offered at once

using Decompression::damaged;

// The input block a stream decoder reads from, refilled from the source when used up.
struct InputBlock {
    explicit InputBlock(ByteSource& from) : source(from), bytes(kInputBlock) {}
    // Refills when empty; false at the end of the source.
    bool refill() {
        // Unread bytes must be used first; a read here would overwrite them.
        if (available > 0) return true;
        available = source.read(bytes.data(), bytes.size());
        next = bytes.data();
        return available > 0;
    }
    // Offset in the source of the next unread byte.
    std::uint64_t offset() const { return source.consumed() - available; }

    ByteSource& source;
    std::vector<char> bytes;
    const char* next = nullptr;
    std::size_t available = 0;
};

// Joins the output of all members in the file. The end of the source is the good end between
// members and truncation inside one; an empty source gives no output and no error.
void gunzip(ByteSource& source, GrowingBuffer& output) {
    InputBlock input(source);
    auto state = std::make_unique<inflate_state>();
    isal_inflate_init(state.get());
    state->crc_flag = ISAL_GZIP;
    bool inMember = false;  // a member has begun and not finished
    while (true) {
        if (!input.refill()) {
            if (inMember) damaged("gzip", input.offset(), true);
            break;
        }
        if (!inMember) {
            // Padding zeros after the last member (some tools write them) end the stream.
            if (static_cast<unsigned char>(*input.next) == 0) {
                while (input.available > 0 && *input.next == 0) ++input.next, --input.available;
                // Back to refill(), since the zeros may run on into the next block. A byte other
                // than zero after them is taken as the start of another member.
                continue;
            }
            isal_inflate_reset(state.get());
            state->crc_flag = ISAL_GZIP;
            inMember = true;
        }
        state->next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(input.next));
        state->avail_in = static_cast<std::uint32_t>(input.available);
        state->next_out = reinterpret_cast<std::uint8_t*>(output.writePosition(kOutputStep));
        // The field has 32 bits, so one call is offered at most 1 GiB.
        state->avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(output.room(), 1u << 30));
        const std::uint32_t offered = state->avail_out;
        const int result = isal_inflate(state.get());
        output.commit(offered - state->avail_out);
        // The decoder can stop inside the block, at a member's end; what is left begins the next
        // round.
        input.next = reinterpret_cast<const char*>(state->next_in);
        input.available = state->avail_in;
        // ISAL_END_INPUT only means the block is used up: the next refill() shows whether more
        // follows or the member is cut short.
        if (result != ISAL_DECOMP_OK && result != ISAL_END_INPUT) damaged("gzip", input.offset(), false);
        if (state->block_state == ISAL_BLOCK_FINISH) inMember = false;
    }
}

// One context decodes all frames: after a finished frame, libzstd takes the next input as the
// start of a new one.
void unzstd(ByteSource& source, GrowingBuffer& output) {
    InputBlock input(source);
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
    if (!context) throw std::bad_alloc();
    std::size_t pending = 0;  // 0 once a frame is complete
    bool any = false;
    while (input.refill()) {
        any = true;
        ZSTD_inBuffer in{input.next, input.available, 0};
        // A block can expand far beyond the room offered, so it is offered again from in.pos on
        // until used up.
        while (in.pos < in.size) {
            char* target = output.writePosition(kOutputStep);
            ZSTD_outBuffer out{target, output.room(), 0};
            pending = ZSTD_decompressStream(context.get(), &out, &in);
            output.commit(out.pos);
            if (ZSTD_isError(pending)) {
                // Only on failure is the block left part-read; taking off in.pos makes offset()
                // point to where decoding stopped.
                input.available -= in.pos;
                damaged("zstd", input.offset(), false);
            }
        }
        input.available = 0;
    }
    // Output still held in the decoder after the last input.
    while (pending != 0 && any) {
        ZSTD_inBuffer in{nullptr, 0, 0};
        char* target = output.writePosition(kOutputStep);
        ZSTD_outBuffer out{target, output.room(), 0};
        const std::size_t before = pending;
        pending = ZSTD_decompressStream(context.get(), &out, &in);
        output.commit(out.pos);
        if (ZSTD_isError(pending)) damaged("zstd", input.offset(), false);
        // A call without input that yields nothing and leaves `pending` as it was shows that the
        // frame needs more bytes than the file has.
        if (out.pos == 0 && pending == before) damaged("zstd", input.offset(), true);
    }
}

// Decodes concatenated streams as one, like gunzip(), but with a fresh decoder for each, as libbz2
// has no reset. Padding is not skipped: bytes after a stream that do not begin another are
// reported as damage.
void bunzip2(ByteSource& source, GrowingBuffer& output) {
    InputBlock input(source);
    bz_stream stream{};
    bool inStream = false;
    // damaged() leaves by exception; the reference to inStream lets this destructor end the
    // decoder only while one is open.
    struct End {
        bz_stream& stream;
        bool& active;
        ~End() {
            if (active) BZ2_bzDecompressEnd(&stream);
        }
    } end{stream, inStream};
    while (true) {
        if (!input.refill()) {
            if (inStream) damaged("bzip2", input.offset(), true);
            break;
        }
        if (!inStream) {
            // Drops the ended stream's state; null allocator fields make libbz2 use its own
            // allocation.
            stream = bz_stream{};
            if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) throw std::bad_alloc();
            inStream = true;
        }
        stream.next_in = const_cast<char*>(input.next);
        stream.avail_in = static_cast<unsigned>(input.available);
        stream.next_out = output.writePosition(kOutputStep);
        stream.avail_out = static_cast<unsigned>(std::min<std::size_t>(output.room(), 1u << 30));
        const unsigned offered = stream.avail_out;
        const int result = BZ2_bzDecompress(&stream);
        output.commit(offered - stream.avail_out);
        input.next = stream.next_in;
        input.available = stream.avail_in;
        if (result == BZ_STREAM_END) {
            BZ2_bzDecompressEnd(&stream);
            // Keeps End from ending the decoder twice, and makes the end of the source a good end
            // from here on.
            inStream = false;
        } else if (result != BZ_OK) {
            damaged("bzip2", input.offset(), false);
        }
    }
}

void unxz(ByteSource& source, GrowingBuffer& output) {
    InputBlock input(source);
    lzma_stream stream = LZMA_STREAM_INIT;
    // UINT64_MAX means no memory limit. LZMA_CONCATENATED lets one decoder run across several
    // streams; with it, LZMA_STREAM_END comes only once LZMA_FINISH has been given.
    if (lzma_stream_decoder(&stream, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) throw std::bad_alloc();
    std::unique_ptr<lzma_stream, decltype(&lzma_end)> owner(&stream, &lzma_end);
    lzma_action action = LZMA_RUN;
    while (true) {
        // Once set, LZMA_FINISH must stay: liblzma does not accept a return to LZMA_RUN before the
        // end.
        if (action == LZMA_RUN && !input.refill()) action = LZMA_FINISH;
        stream.next_in = reinterpret_cast<const std::uint8_t*>(input.next);
        stream.avail_in = input.available;
        stream.next_out = reinterpret_cast<std::uint8_t*>(output.writePosition(kOutputStep));
        stream.avail_out = output.room();
        const std::size_t offered = stream.avail_out;
        const lzma_ret result = lzma_code(&stream, action);
        output.commit(offered - stream.avail_out);
        input.next = reinterpret_cast<const char*>(stream.next_in);
        input.available = stream.avail_in;
        if (result == LZMA_STREAM_END) break;
        // liblzma answers LZMA_OK to the first call without progress and LZMA_BUF_ERROR to the
        // next, so a cut file takes another round to get here.
        if (result == LZMA_BUF_ERROR && action == LZMA_FINISH) damaged("xz", input.offset(), true);
        if (result != LZMA_OK) damaged("xz", input.offset(), result == LZMA_BUF_ERROR);
    }
}

// ---- zip ----

bool isTableFileName(std::string_view name) {
    // A trailing slash marks a directory in a zip.
    if (name.empty() || name.back() == '/') return false;
    if (name.starts_with("__MACOSX/")) return false;
    // The directory goes first, so that a dot in it is not taken for the extension's:
    // "v1.csv/readme" has no extension and is refused, while "a.b/sales.CSV" gives "csv" and is
    // accepted.
    const std::size_t slash = name.find_last_of('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (base.starts_with("._") || base.starts_with(".")) return false;
    const std::size_t dot = base.find_last_of('.');
    std::string extension(dot == std::string_view::npos ? std::string_view() : base.substr(dot + 1));
    // std::tolower is undefined for negative values, which a plain char can hold in names beyond
    // ASCII.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kTables[] = {"csv", "tsv", "tab", "txt", "json", "jsonl", "ndjson", "psv", "dat"};
    return std::any_of(std::begin(kTables), std::end(kTables), [&](const char* table) { return extension == table; });
}

// The callback's context. libarchive reads from `block` after the callback has returned, so this
// must live as long as the archive is in use.
struct ArchiveReader {
    ByteSource* source;
    std::vector<char> block = std::vector<char>(kInputBlock);
};

la_ssize_t readArchiveBlock(struct archive* archive, void* context, const void** buffer) {
    auto* reader = static_cast<ArchiveReader*>(context);
    try {
        *buffer = reader->block.data();
        return static_cast<la_ssize_t>(reader->source->read(reader->block.data(), reader->block.size()));
    } catch (const std::exception& error) {
        // A C++ exception must not pass through libarchive's C code; unzip() meets it as a failing
        // status instead.
        archive_set_error(archive, EIO, "%s", error.what());
        return -1;
    }
}

// Returns the name of the member decoded. With `member` given, the first entry of exactly that
// name is decoded and the walk stops. With it empty, the first table file is decoded and the walk
// goes on to look for others; if there are any, ArchiveMemberChoice is thrown although the first
// one's bytes are already in `output`.
std::string unzip(ByteSource& source, const std::string& member, GrowingBuffer& output) {
    ArchiveReader reader{&source};
    std::unique_ptr<struct archive, decltype(&archive_read_free)> archive(archive_read_new(), &archive_read_free);
    if (!archive) throw std::bad_alloc();
    archive_read_support_format_zip(archive.get());
    // Without a seek callback libarchive reads the entries front to back, which also works on a
    // pipe.
    if (archive_read_open(archive.get(), &reader, nullptr, &readArchiveBlock, nullptr) != ARCHIVE_OK) {
        damaged("zip", source.consumed(), false);
    }
    // libarchive holds blocks of its own, so this offset tells how far the source has been read,
    // not the exact place of the damage.
    auto failed = [&](bool truncated) { damaged("zip", source.consumed(), truncated); };
    std::string memberName;
    std::vector<std::string> tables;
    bool found = false;
    while (true) {
        struct archive_entry* entry = nullptr;
        const int status = archive_read_next_header(archive.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // Failing codes lie below ARCHIVE_WARN; an entry that comes with a mere warning is still
        // used.
        if (status < ARCHIVE_WARN) failed(false);
        const char* rawName = archive_entry_pathname(entry);
        // libarchive gives null for a name it cannot convert; as an empty name it is never wanted.
        const std::string name = rawName ? rawName : "";
        const bool wanted = member.empty() ? isTableFileName(name) : name == member;
        // Collected only for the error message, in case the member is not found.
        if (!member.empty() && !wanted && isTableFileName(name)) tables.push_back(name);
        if (!wanted) continue;
        if (member.empty()) tables.push_back(name);
        if (found) continue;  // a second table file: only its name is needed
        found = true;
        output.name(name);
        while (true) {
            char* target = output.writePosition(kOutputStep);
            const la_ssize_t got =
                archive_read_data(archive.get(), target, std::min<std::size_t>(output.room(), 64u << 20));
            if (got < 0) failed(false);
            // 0 is the end of this entry, not of the archive.
            if (got == 0) break;
            output.commit(static_cast<std::size_t>(got));
        }
        memberName = name;
        if (!member.empty()) return memberName;
    }
    if (!member.empty()) {
        std::string names;
        for (const std::string& table : tables) names += (names.empty() ? "" : ", ") + table;
        throw TabularEngineError::invalidFormat("The archive holds no member named \"" + member + "\"" +
                                                (names.empty() ? std::string(".") : "; it holds: " + names + "."));
    }
    // Here `member` is empty and `tables` names every table file met, so exactly one is the good
    // case.
    if (tables.empty()) throw TabularEngineError::invalidFormat("The archive holds no table file.");
    if (tables.size() > 1) throw ArchiveMemberChoice(std::move(tables));
    return memberName;
}

std::string listOf(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}
}  // namespace

// Base classes are initialised before members, so the message is built before the names are moved
// away.
ArchiveMemberChoice::ArchiveMemberChoice(std::vector<std::string> tableMembers)
    : std::runtime_error("The archive holds several table files; choose one of: " + listOf(tableMembers) + "."),
      members(std::move(tableMembers)) {}

namespace Decompression {

std::optional<Compression> recognise(std::string_view firstBytes) {
    const auto startsWith = [&](std::string_view magic) { return firstBytes.starts_with(magic); };
    if (startsWith("\x1f\x8b")) return Compression::gzip;
    if (startsWith("\x28\xb5\x2f\xfd")) return Compression::zstd;
    // The letters alone could begin plain text: "BZhang" has 'a' where the block size digit
    // belongs and is not taken for bzip2.
    if (startsWith("BZh") && firstBytes.size() > 3 && firstBytes[3] >= '1' && firstBytes[3] <= '9') {
        return Compression::bzip2;
    }
    // The length is given because the mark ends in a zero byte, where a plain literal would stop.
    // The literal is split because the 7 would otherwise be read as part of the hex escape.
    if (startsWith(std::string_view("\xfd"
                                    "7zXZ\0",
                                    6)))
        return Compression::xz;
    if (startsWith("PK\x03\x04")) return Compression::zip;
    return std::nullopt;
}

const char* name(Compression compression) {
    switch (compression) {
        case Compression::gzip: return "gzip";
        case Compression::zstd: return "zstd";
        case Compression::bzip2: return "bzip2";
        case Compression::xz: return "xz";
        case Compression::zip: return "zip";
    }
    return "";
}

// Returns the member's name for zip and an empty string for the other formats, which ignore
// `member`. `source` must stand at its start; peeking at it beforehand does no harm, as read()
// hands those bytes out again.
std::string decompressInto(ByteSource& source, Compression compression, const std::string& member,
                           GrowingBuffer& output) {
    switch (compression) {
        case Compression::gzip: gunzip(source, output); break;
        case Compression::zstd: unzstd(source, output); break;
        case Compression::bzip2: bunzip2(source, output); break;
        case Compression::xz: unxz(source, output); break;
        case Compression::zip: return unzip(source, member, output);
    }
    return {};
}

}  // namespace Decompression
