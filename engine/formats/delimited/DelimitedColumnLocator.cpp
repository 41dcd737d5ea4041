// Locating one column in many rows. A row of at most 128 bytes (most rows) is read as two 64-byte
// blocks, its first and its last (overlapping when it is shorter; the last only when the field
// does not end in the first): their masks of delimiters,
// quotes and bytes above 0x7F make a 128-bit picture of the row, in which the field's opening and
// closing delimiters are the (column-1)-th and column-th set bits. In rows known to hold a fixed
// count of fields and no quotes, a column in the back half is counted from the row's end, in its
// last 64 bytes alone when the field starts there, whatever the row's length. Other long rows,
// and processors without AVX2, take DelimitedFieldReader::plainAsciiField one row at a time.
#include "engine/formats/delimited/DelimitedColumnLocator.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "engine/core/DelimitedDialect.h"
#include "engine/formats/delimited/DelimitedFieldReader.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GRIDWREN_LOCATOR_AVX2 1
#include <immintrin.h>
#endif

namespace {
struct RowBytes {
    std::uint64_t start;
    std::uint64_t length;
};

RowBytes rowBytes(std::size_t dataSize, const std::uint64_t* rowOffsets, const std::uint32_t* rowLengths,
                  std::int64_t row) {
    const auto at = static_cast<std::size_t>(row);
    const std::uint64_t start = std::min<std::uint64_t>(rowOffsets[at], dataSize);
    const std::uint64_t end = std::min<std::uint64_t>(start + rowLengths[at], dataSize);
    return {start, end - start};
}

// plainAsciiField's verdict as a located field: empty texts point at the row's end.
std::string_view readOneRow(const DelimitedFieldReader& reader, const char* data, RowBytes bytes, std::int64_t column) {
    std::string_view text;
    if (!reader.plainAsciiField(bytes.start, bytes.start + bytes.length, column, text)) return {};
    return text.data() ? text : std::string_view(data + bytes.start + bytes.length, 0);
}

#if GRIDWREN_LOCATOR_AVX2
#define GRIDWREN_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

constexpr std::uint64_t kShortRow = 128;  // longest row the masks cover
constexpr std::size_t kRowsAhead = 16;    // rows between a row's prefetch and its reading
// Consecutive rows are loaded a page ahead of their reading: the processor's own prefetching
// stops at each 4 KiB page, and a filter's work per row leaves it too few loads in flight to
// hide the misses that follow.
constexpr std::uint64_t kBytesAhead = 4096;

// True when the rows are one run of consecutive rows, whose bytes are one run too.
bool consecutive(const std::int64_t* rows, std::size_t count) {
    return count == 0 || rows[count - 1] - rows[0] == static_cast<std::int64_t>(count) - 1;
}

// Delimiters, quotes and high bytes of 128 bytes as two 64-bit words each.
struct RowMasks {
    std::uint64_t delimiters[2];
    std::uint64_t quotes[2];
    std::uint64_t high[2];
};

GRIDWREN_AVX2_TARGET inline std::uint64_t byteBits(__m256i bytes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

// 64 bytes as two 256-bit halves.
struct Block {
    __m256i first;
    __m256i second;
};

GRIDWREN_AVX2_TARGET inline Block loadBlock(const char* at) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32))};
}

// Bit j set when byte j of the block equals the byte every lane of `byte` holds.
GRIDWREN_AVX2_TARGET inline std::uint64_t equalBits(const Block& block, __m256i byte) {
    return byteBits(_mm256_cmpeq_epi8(block.first, byte)) | byteBits(_mm256_cmpeq_epi8(block.second, byte)) << 32;
}

// Bit j set when byte j of the block is above 0x7F.
GRIDWREN_AVX2_TARGET inline std::uint64_t highBits(const Block& block) {
    return byteBits(block.first) | byteBits(block.second) << 32;
}

GRIDWREN_AVX2_TARGET inline void blockMasks(const char* at, __m256i delimiter, __m256i quote, std::uint64_t& delimiters,
                                            std::uint64_t& quotes, std::uint64_t& high) {
    const Block block = loadBlock(at);
    delimiters = equalBits(block, delimiter);
    quotes = equalBits(block, quote);
    high = highBits(block);
}

// Position of the set bit `k` places above the lowest (k = 0: the lowest, k < 64) of a word, or 64
// when the word holds k or fewer set bits. PDEP does it in one step except on the first two Zen generations, where it is
// microcoded and slow; there the bits below are cleared one at a time.
template <bool UsePdep>
GRIDWREN_AVX2_TARGET inline unsigned selectBit(std::uint64_t word, std::uint64_t k) {
    if constexpr (UsePdep) {
        return static_cast<unsigned>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << k, word)));
    } else {
        for (; k > 0; --k) word = _blsr_u64(word);
        return static_cast<unsigned>(_tzcnt_u64(word));
    }
}

// Position of the k-th delimiter (0-based) of a row holding more than k; `lowCount` delimiters lie
// in its first 64 bytes. Both words are searched and one answer taken without a branch: which
// word holds a column's delimiter changes from row to row, and mispredicting it cost more.
template <bool UsePdep>
GRIDWREN_AVX2_TARGET inline unsigned nthDelimiter(const RowMasks& masks, std::uint64_t lowCount, std::uint64_t k) {
    if constexpr (!UsePdep) {  // the clearing loop is too long to run twice
        return k < lowCount ? selectBit<false>(masks.delimiters[0], k)
                            : 64 + selectBit<false>(masks.delimiters[1], k - lowCount);
    }
    const unsigned inLow = selectBit<true>(masks.delimiters[0], k & 63);
    const unsigned inHigh = 64 + selectBit<true>(masks.delimiters[1], (k - lowCount) & 63);
    return k < lowCount ? inLow : inHigh;
}

// Bits [from, to) of the 128-bit pair `words` are all clear.
GRIDWREN_AVX2_TARGET inline bool noneIn(const std::uint64_t (&words)[2], unsigned from, unsigned to) {
    if (from >= to) return true;
    const std::uint64_t low = _bzhi_u64(words[0], std::min(to, 64u)) >> std::min(from, 63u);
    const std::uint64_t lowBits = from >= 64 ? 0 : low;
    const std::uint64_t highBits = to <= 64 ? 0 : _bzhi_u64(words[1], to - 64) >> (from > 64 ? from - 64 : 0);
    return (lowBits | highBits) == 0;
}

// Counting from the end: the field of a row of at least 64 bytes without quotes that has
// `fieldsAfter` fields after it, read from the row's last 64 bytes. False when the field starts
// before them; else true, with `field` unresolved when it holds a byte above 0x7F.
template <bool UsePdep>
GRIDWREN_AVX2_TARGET inline bool fieldFromEnd(const char* rowEnd, __m256i delimiter, std::uint64_t fieldsAfter,
                                              std::string_view& field) {
    const char* block = rowEnd - 64;
    const Block bytes = loadBlock(block);
    const std::uint64_t delimiters = equalBits(bytes, delimiter);
    const std::uint64_t high[2] = {highBits(bytes), 0};
    const auto count = static_cast<std::uint64_t>(_mm_popcnt_u64(delimiters));
    if (count <= fieldsAfter) return false;  // the field's opening delimiter lies before the block
    const unsigned fieldStart = selectBit<UsePdep>(delimiters, count - fieldsAfter - 1) + 1;
    const unsigned fieldEnd = fieldsAfter == 0 ? 64 : selectBit<UsePdep>(delimiters, count - fieldsAfter);
    field = noneIn(high, fieldStart, fieldEnd) ? std::string_view(block + fieldStart, fieldEnd - fieldStart)
                                               : std::string_view();
    return true;
}

// `fieldsAfter`: set for rows of a fixed field count without quotes, the fields after the column.
template <bool UsePdep>
GRIDWREN_AVX2_TARGET void locateInRows(const DelimitedFieldReader& reader, std::string_view data, char delimiterByte,
                                       std::int64_t column, std::optional<std::uint64_t> fieldsAfter,
                                       const std::uint64_t* rowOffsets, const std::uint32_t* rowLengths,
                                       const std::int64_t* rows, std::size_t count, std::string_view* fields) {
    const __m256i delimiter = _mm256_set1_epi8(delimiterByte);
    const __m256i quote = _mm256_set1_epi8(DelimitedDialect::kQuote);
    const bool scattered = !consecutive(rows, count);
    const char* base = data.data();
    const auto wanted = static_cast<std::uint64_t>(column);
    for (std::size_t i = 0; i < count; ++i) {
        if (scattered && i + kRowsAhead < count) {
            const RowBytes ahead = rowBytes(data.size(), rowOffsets, rowLengths, rows[i + kRowsAhead]);
            _mm_prefetch(base + ahead.start, _MM_HINT_T0);  // the first two cache lines and the last
            _mm_prefetch(base + ahead.start + 64, _MM_HINT_T0);
            _mm_prefetch(base + ahead.start + ahead.length - 1, _MM_HINT_T0);
        }
        const RowBytes bytes = rowBytes(data.size(), rowOffsets, rowLengths, rows[i]);
        if (!scattered) {  // a prefetch never faults, past the data's end included
            _mm_prefetch(base + bytes.start + kBytesAhead, _MM_HINT_T0);
            _mm_prefetch(base + bytes.start + kBytesAhead + 64, _MM_HINT_T0);
        }
        if (fieldsAfter && bytes.length >= 64 &&
            fieldFromEnd<UsePdep>(base + bytes.start + bytes.length, delimiter, *fieldsAfter, fields[i]))
            continue;
        if (bytes.length > kShortRow) {
            fields[i] = readOneRow(reader, base, bytes, column);
            continue;
        }
        const char* row = base + bytes.start;
        const auto length = static_cast<unsigned>(bytes.length);
        RowMasks masks{};
        blockMasks(row, delimiter, quote, masks.delimiters[0], masks.quotes[0], masks.high[0]);
        if (length < 64) {
            masks.delimiters[0] = _bzhi_u64(masks.delimiters[0], length);
            masks.quotes[0] = _bzhi_u64(masks.quotes[0], length);
        }
        const std::uint64_t lowCount = static_cast<std::uint64_t>(_mm_popcnt_u64(masks.delimiters[0]));
        // The row's last 64 bytes, shifted down to the bytes past the first block, unless the
        // field ends in the first block: its closing delimiter is there.
        if (length > 64 && wanted >= lowCount) {
            blockMasks(row + length - 64, delimiter, quote, masks.delimiters[1], masks.quotes[1], masks.high[1]);
            const unsigned shift = 128 - length;
            masks.delimiters[1] >>= shift;
            masks.quotes[1] >>= shift;
            masks.high[1] >>= shift;
        }
        const std::uint64_t total = lowCount + static_cast<std::uint64_t>(_mm_popcnt_u64(masks.delimiters[1]));
        if (wanted > total) {  // fewer fields, unless a quote hides delimiters
            fields[i] = (masks.quotes[0] | masks.quotes[1]) ? std::string_view() : std::string_view(row + length, 0);
            continue;
        }
        const unsigned fieldStart = wanted == 0 ? 0 : nthDelimiter<UsePdep>(masks, lowCount, wanted - 1) + 1;
        const unsigned fieldEnd = wanted < total ? nthDelimiter<UsePdep>(masks, lowCount, wanted) : length;
        const bool plain = noneIn(masks.quotes, 0, fieldEnd) && noneIn(masks.high, fieldStart, fieldEnd);
        fields[i] = plain ? std::string_view(row + fieldStart, fieldEnd - fieldStart) : std::string_view();
    }
}

using RowLocator = void (*)(const DelimitedFieldReader&, std::string_view, char, std::int64_t,
                            std::optional<std::uint64_t>, const std::uint64_t*, const std::uint32_t*,
                            const std::int64_t*, std::size_t, std::string_view*);

// The AVX2 reading this processor runs, or null without AVX2.
RowLocator rowLocator() {
    static const RowLocator chosen = []() -> RowLocator {
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("popcnt"))
            return nullptr;
        const bool slowPdep = __builtin_cpu_is("amd") && (__builtin_cpu_is("znver1") || __builtin_cpu_is("znver2"));
        return slowPdep ? &locateInRows<false> : &locateInRows<true>;
    }();
    return chosen;
}
#endif
}  // namespace

DelimitedColumnLocator::DelimitedColumnLocator(std::string_view data, std::uint8_t delimiter, std::int64_t column,
                                               std::size_t uniformFieldCount)
    : data_(data), delimiter_(static_cast<char>(delimiter)), column_(column) {
    const auto fields = static_cast<std::int64_t>(uniformFieldCount);
    if (column > (fields - 1) / 2 && column < fields) fieldsAfter_ = static_cast<std::uint64_t>(fields - 1 - column);
}

void DelimitedColumnLocator::locate(const std::uint64_t* rowOffsets, const std::uint32_t* rowLengths,
                                    const std::int64_t* rows, std::size_t count, std::string_view* fields) const {
    const DelimitedFieldReader reader(data_, static_cast<std::uint8_t>(delimiter_));
#if GRIDWREN_LOCATOR_AVX2
    if (const RowLocator locateRows = rowLocator()) {
        locateRows(reader, data_, delimiter_, column_, fieldsAfter_, rowOffsets, rowLengths, rows, count, fields);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i)
        fields[i] = readOneRow(reader, data_.data(), rowBytes(data_.size(), rowOffsets, rowLengths, rows[i]), column_);
}
