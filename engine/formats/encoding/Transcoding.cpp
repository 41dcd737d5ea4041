// Transcoding. Single-byte encodings go through a 256-entry table of UTF-8 sequences built once
// from ICU's converter, UTF-16 through a decoder of its own: two passes over each piece (count,
// then write) at memory speed, both taking 16 input bytes at a time while they are all ASCII
// (most of a table's text). The others go through ICU's converter per piece, each piece with a
// converter of its own.
#include "engine/formats/encoding/Transcoding.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "engine/core/TabularEngineError.h"
#include "engine/core/parallel/EngineThreads.h"
#include "engine/core/parallel/ParallelRanges.h"

namespace {

using ConverterPtr = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

ConverterPtr openConverter(const std::string& encoding) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(encoding.c_str(), &status), &ucnv_close);
    if (U_FAILURE(status) || !converter) {
        throw TabularEngineError::invalidFormat("\"" + encoding + "\" is not an encoding this program knows.");
    }
    return converter;
}

unsigned pieceCount(std::size_t size, std::size_t minPiece) {
    const unsigned cores = EngineThreads::count();
    return static_cast<unsigned>(std::clamp<std::size_t>(size / std::max<std::size_t>(minPiece, 1), 1, cores));
}

// Maps the pages of `bytes` in one call, on the calling thread: a file mapping read for the first
// time would otherwise take a fault every few pages.
void fetchPages(std::string_view bytes) {
#if defined(MADV_POPULATE_READ)
    if (bytes.empty()) return;
    static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t first = begin & ~(pageSize - 1);
    madvise(reinterpret_cast<void*>(first), begin + bytes.size() - first, MADV_POPULATE_READ);
#else
    (void)bytes;
#endif
}

// The high bits of 16 bytes: 0 when all of them are ASCII.
inline unsigned highBits16(const char* at) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))));
#else
    std::uint64_t first, second;
    std::memcpy(&first, at, 8);
    std::memcpy(&second, at + 8, 8);
    return ((first | second) & 0x8080808080808080ULL) != 0;
#endif
}

// Runs work(piece) for every piece on the engine's threads; rethrows a failure.
template <class Work>
void forEachPiece(std::size_t pieces, Work work) {
    ParallelRanges::forEachIndex(pieces, [&](std::size_t piece) { work(piece); });
}

// ---- single-byte encodings ----

struct ByteTable {
    std::array<std::array<char, 4>, 256> sequence{};  // the UTF-8 of each byte
    std::array<std::uint8_t, 256> length{};
    bool asciiAsItself = false;  // every byte below 0x80 stands for itself (not so in EBCDIC)
};

ByteTable byteTable(UConverter* converter) {
    ByteTable table;
    for (int byte = 0; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        UChar units[4];
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(converter);
        const std::int32_t count = ucnv_toUChars(converter, units, 4, &in, 1, &status);
        char utf8[8];
        std::int32_t written = 0;
        if (U_SUCCESS(status) && count > 0) {
            status = U_ZERO_ERROR;
            u_strToUTF8WithSub(utf8, sizeof utf8, &written, units, count, 0xFFFD, nullptr, &status);
        }
        if (U_FAILURE(status) || written <= 0 || written > 4) {
            std::memcpy(utf8, "\xEF\xBF\xBD", 3);
            written = 3;
        }
        std::memcpy(table.sequence[static_cast<std::size_t>(byte)].data(), utf8, static_cast<std::size_t>(written));
        table.length[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(written);
    }
    table.asciiAsItself = true;
    for (std::size_t byte = 0; byte < 0x80; ++byte) {
        table.asciiAsItself = table.asciiAsItself && table.length[byte] == 1 &&
                              static_cast<unsigned char>(table.sequence[byte][0]) == byte;
    }
    return table;
}

// The UTF-8 length of `piece`; with `fast`, 16 ASCII bytes at a time.
std::size_t singleByteLength(std::string_view piece, const ByteTable& table, bool fast) {
    fetchPages(piece);
    std::size_t length = 0;
    std::size_t at = 0;
    if (fast) {
        for (; at + 16 <= piece.size(); at += 16) {
            if (highBits16(piece.data() + at) == 0) {
                length += 16;
                continue;
            }
            for (std::size_t byte = at; byte < at + 16; ++byte)
                length += table.length[static_cast<unsigned char>(piece[byte])];
        }
    }
    for (; at < piece.size(); ++at) length += table.length[static_cast<unsigned char>(piece[at])];
    return length;
}

inline char* appendSequence(char* out, const ByteTable& table, char byte) {
    const auto index = static_cast<unsigned char>(byte);
    const std::uint8_t length = table.length[index];
    for (std::uint8_t at = 0; at < length; ++at) out[at] = table.sequence[index][at];
    return out + length;
}

// Writes the UTF-8 of `piece` at `out`; with `fast`, 16 ASCII bytes are copied as they are.
void writeSingleByte(std::string_view piece, const ByteTable& table, bool fast, char* out) {
    std::size_t at = 0;
    if (fast) {
        for (; at + 16 <= piece.size(); at += 16) {
            if (highBits16(piece.data() + at) == 0) {
                std::memcpy(out, piece.data() + at, 16);
                out += 16;
                continue;
            }
            for (std::size_t byte = at; byte < at + 16; ++byte) out = appendSequence(out, table, piece[byte]);
        }
    }
    for (; at < piece.size(); ++at) out = appendSequence(out, table, piece[at]);
}

ByteBuffer fromSingleByte(std::string_view bytes, UConverter* converter, std::size_t minPiece) {
    const ByteTable table = byteTable(converter);
    const bool fast = table.asciiAsItself;
    const std::size_t pieces = pieceCount(bytes.size(), minPiece);
    std::vector<std::size_t> outputAt(pieces + 1, 0);
    const auto pieceBytes = [&](std::size_t piece) {
        const std::size_t from = bytes.size() / pieces * piece;
        const std::size_t to = piece + 1 == pieces ? bytes.size() : bytes.size() / pieces * (piece + 1);
        return bytes.substr(from, to - from);
    };
    forEachPiece(pieces,
                 [&](std::size_t piece) { outputAt[piece + 1] = singleByteLength(pieceBytes(piece), table, fast); });
    for (std::size_t piece = 0; piece < pieces; ++piece) outputAt[piece + 1] += outputAt[piece];
    ByteBuffer output = ByteBuffer::allocate(outputAt[pieces]);
    char* base = output.mutableData();
    forEachPiece(pieces,
                 [&](std::size_t piece) { writeSingleByte(pieceBytes(piece), table, fast, base + outputAt[piece]); });
    return output;
}

// ---- UTF-16 ----

// Whether the 8 UTF-16 units at `at` are all ASCII; if so, `ascii` receives them as 8 bytes.
template <bool BigEndian>
inline bool asciiUnits(const unsigned char* at, std::uint64_t& ascii) {
#if defined(__SSE2__)
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    if constexpr (BigEndian) units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())) != 0xFFFF) return false;
    const __m128i packed = _mm_packus_epi16(units, units);
    std::memcpy(&ascii, &packed, 8);
    return true;
#else
    unsigned char bytes[8];
    for (int unit = 0; unit < 8; ++unit) {
        const unsigned char low = at[2 * unit + (BigEndian ? 1 : 0)];
        const unsigned char high = at[2 * unit + (BigEndian ? 0 : 1)];
        if (high != 0 || low >= 0x80) return false;
        bytes[unit] = low;
    }
    std::memcpy(&ascii, bytes, 8);
    return true;
#endif
}

// Calls ascii8(eightBytes) for each run of 8 ASCII units that starts where a character does, and
// emit(codePoint) for every other character of the UTF-16 units in `bytes` (an odd last byte and
// unpaired surrogates become U+FFFD).
template <bool BigEndian, class Ascii8, class Emit>
inline void forEachUtf16Run(std::string_view bytes, Ascii8&& ascii8, Emit&& emit) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [&](std::size_t unit) -> std::uint32_t {
        const unsigned char* at = data + unit * 2;
        return BigEndian ? (std::uint32_t{at[0]} << 8 | at[1]) : (std::uint32_t{at[1]} << 8 | at[0]);
    };
    std::size_t unit = 0;
    while (unit < units) {
        std::uint64_t ascii;
        if (unit + 8 <= units && asciiUnits<BigEndian>(data + unit * 2, ascii)) {
            ascii8(ascii);
            unit += 8;
            continue;
        }
        // Up to 8 units one by one (a pair may take one more), then the fast test again.
        for (const std::size_t stop = std::min(units, unit + 8); unit < stop; ++unit) {
            const std::uint32_t first = unitAt(unit);
            if (first < 0xD800 || first > 0xDFFF) {
                emit(first);
            } else if (first <= 0xDBFF && unit + 1 < units && unitAt(unit + 1) >= 0xDC00 &&
                       unitAt(unit + 1) <= 0xDFFF) {
                emit(0x10000 + ((first - 0xD800) << 10) + (unitAt(unit + 1) - 0xDC00));
                ++unit;
            } else {
                emit(0xFFFD);
            }
        }
    }
    if (bytes.size() % 2) emit(0xFFFD);
}

inline std::size_t utf8Length(std::uint32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

inline char* appendUtf8(char* out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// UTF-16 without ICU's pivot: a count pass and a write pass per piece, straight into the buffer.
template <bool BigEndian>
ByteBuffer fromUtf16(std::string_view bytes, const std::vector<std::size_t>& starts) {
    const std::size_t pieces = starts.size() - 1;
    const auto piece = [&](std::size_t index) {
        return bytes.substr(starts[index], starts[index + 1] - starts[index]);
    };
    std::vector<std::size_t> outputAt(pieces + 1, 0);
    forEachPiece(pieces, [&](std::size_t index) {
        fetchPages(piece(index));
        std::size_t length = 0;
        forEachUtf16Run<BigEndian>(
            piece(index), [&](std::uint64_t) { length += 8; },
            [&](std::uint32_t codePoint) { length += utf8Length(codePoint); });
        outputAt[index + 1] = length;
    });
    for (std::size_t index = 0; index < pieces; ++index) outputAt[index + 1] += outputAt[index];
    ByteBuffer output = ByteBuffer::allocate(outputAt[pieces]);
    char* base = output.mutableData();
    forEachPiece(pieces, [&](std::size_t index) {
        char* out = base + outputAt[index];
        forEachUtf16Run<BigEndian>(
            piece(index),
            [&](std::uint64_t ascii) {
                std::memcpy(out, &ascii, 8);
                out += 8;
            },
            [&](std::uint32_t codePoint) { out = appendUtf8(out, codePoint); });
    });
    return output;
}

// ---- every other encoding ----

// Where the pieces of `bytes` start, for an encoding with `minUnit` bytes per code unit.
std::vector<std::size_t> pieceStarts(std::string_view bytes, UConverter* converter, std::size_t minPiece) {
    const std::size_t pieces = pieceCount(bytes.size(), minPiece);
    std::vector<std::size_t> starts{0};
    UErrorCode status = U_ZERO_ERROR;
    const UConverterType type = ucnv_getType(converter);
    const bool stateful = type == UCNV_ISO_2022 || type == UCNV_HZ || type == UCNV_UTF7 || type == UCNV_SCSU ||
                          type == UCNV_BOCU1 || type == UCNV_EBCDIC_STATEFUL || type == UCNV_IMAP_MAILBOX ||
                          type == UCNV_LMBCS_1;
    const int unit = ucnv_getMinCharSize(converter);
    (void)status;
    if (stateful || pieces <= 1) {
        starts.push_back(bytes.size());
        return starts;
    }
    const bool utf16 = type == UCNV_UTF16_BigEndian || type == UCNV_UTF16_LittleEndian;
    const bool bigEndian = type == UCNV_UTF16_BigEndian;
    const bool unitAligned = unit > 1 || type == UCNV_UTF32_BigEndian || type == UCNV_UTF32_LittleEndian || utf16;
    for (std::size_t piece = 1; piece < pieces; ++piece) {
        std::size_t at = bytes.size() / pieces * piece;
        if (unitAligned) {
            const std::size_t width = utf16 ? 2 : static_cast<std::size_t>(std::max(unit, 1));
            at -= at % width;
            if (utf16 && at + 1 < bytes.size()) {
                const auto high = static_cast<unsigned char>(bigEndian ? bytes[at] : bytes[at + 1]);
                if (high >= 0xDC && high <= 0xDF) at += 2;  // a low surrogate: keep the pair together
            }
        } else {
            const std::size_t lineFeed = bytes.find('\n', at);
            at = lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
        }
        if (at > starts.back() && at < bytes.size()) starts.push_back(at);
    }
    starts.push_back(bytes.size());
    return starts;
}

// One piece in UTF-8. The buffer is sized for the worst case (3 bytes for every input byte) but
// left uninitialised: only the pages the converter writes are ever touched.
struct ConvertedPiece {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

ConvertedPiece convertPiece(std::string_view piece, const std::string& encoding) {
    fetchPages(piece);
    ConverterPtr source = openConverter(encoding);
    ConverterPtr target = openConverter("UTF-8");
    const std::size_t capacity = piece.size() * 3 + 16;
    ConvertedPiece out{std::unique_ptr<char[]>(new char[capacity]), 0};
    char* outAt = out.bytes.get();
    const char* in = piece.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_convertEx(target.get(), source.get(), &outAt, out.bytes.get() + capacity, &in, piece.data() + piece.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &status);
    if (U_FAILURE(status)) {
        throw TabularEngineError::invalidFormat(std::string("The text could not be read as ") + encoding + ": " +
                                                u_errorName(status) + ".");
    }
    out.size = static_cast<std::size_t>(outAt - out.bytes.get());
    return out;
}

ByteBuffer fromAnyEncoding(std::string_view bytes, UConverter* converter, const std::string& encoding,
                           std::size_t minPiece) {
    const std::vector<std::size_t> starts = pieceStarts(bytes, converter, minPiece);
    const std::size_t pieces = starts.size() - 1;
    std::vector<ConvertedPiece> converted(pieces);
    forEachPiece(pieces, [&](std::size_t piece) {
        converted[piece] = convertPiece(bytes.substr(starts[piece], starts[piece + 1] - starts[piece]), encoding);
    });
    std::size_t total = 0;
    for (const ConvertedPiece& part : converted) total += part.size;
    ByteBuffer output = ByteBuffer::allocate(total);
    std::vector<std::size_t> outputAt(pieces + 1, 0);
    for (std::size_t piece = 0; piece < pieces; ++piece) outputAt[piece + 1] = outputAt[piece] + converted[piece].size;
    char* base = output.mutableData();
    forEachPiece(pieces, [&](std::size_t piece) {
        if (converted[piece].size > 0)
            std::memcpy(base + outputAt[piece], converted[piece].bytes.get(), converted[piece].size);
        converted[piece].bytes.reset();
    });
    return output;
}

// "UTF-16" and "UTF-32" without an order: the byte-order mark decides, big-endian without one.
std::string withByteOrder(const std::string& canonical, std::string_view bytes) {
    const bool little = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                        static_cast<unsigned char>(bytes[1]) == 0xFE;
    if (canonical == "UTF-16") return little ? "UTF-16LE" : "UTF-16BE";
    if (canonical == "UTF-32") return little ? "UTF-32LE" : "UTF-32BE";
    return canonical;
}
}  // namespace

namespace Transcoding {

ByteBuffer toUtf8(std::string_view bytes, const std::string& encoding, std::size_t minPiece) {
    ConverterPtr converter = openConverter(encoding);
    UErrorCode status = U_ZERO_ERROR;
    const std::string name = withByteOrder(ucnv_getName(converter.get(), &status), bytes);
    if (name != ucnv_getName(converter.get(), &status)) converter = openConverter(name);
    if (ucnv_getMaxCharSize(converter.get()) == 1) return fromSingleByte(bytes, converter.get(), minPiece);
    const UConverterType type = ucnv_getType(converter.get());
    if (type == UCNV_UTF16_LittleEndian) return fromUtf16<false>(bytes, pieceStarts(bytes, converter.get(), minPiece));
    if (type == UCNV_UTF16_BigEndian) return fromUtf16<true>(bytes, pieceStarts(bytes, converter.get(), minPiece));
    return fromAnyEncoding(bytes, converter.get(), name, minPiece);
}

}  // namespace Transcoding
