// StreamedDecompression: a compressed source decompressed on a thread of its own into one growing
// buffer while the calling thread follows behind it: it detects the format from the first bytes
// that arrive, indexes the rows that have arrived with the same RowIndexer the file reader feeds,
// reports the compressed bytes read, validates the UTF-8 that has arrived, reads the delimited
// rows indexed so far (their fields counted, their cells' types observed: DelimitedRowPass), and
// hands out the first rows once, before the end of a large file. The result is the one a whole
// decompression followed by one scan gives: damage or truncation anywhere fails the read with its
// compressed offset, and nothing partial is returned.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ByteBuffer.h"
#include "engine/core/FileReading.h"
#include "engine/core/RowIndexer.h"
#include "engine/formats/input/ByteSource.h"
#include "engine/formats/delimited/DelimitedRowPass.h"
#include "engine/formats/input/Decompression.h"

// What the caller wants done while the bytes arrive.
struct StreamFollowing {
    // Detects the format from the path and the first bytes; null: no index while reading.
    FormatDetector detect = nullptr;
    std::uint64_t maxRowLength = 0;  // longest row the index may hold
    // Compressed bytes read so far and the compressed size (0 when unknown), on the calling thread.
    std::function<void(std::uint64_t read, std::uint64_t total)> progress;
    // Once, while a large file is still arriving: the bytes of its first rows (the header line
    // included) with their format, delimiter and compression's name, on the calling thread.
    std::function<void(std::string_view firstRows, TabularFormat format, std::uint8_t delimiter,
                       const char* compression)>
        firstRows;
};

struct StreamedRead {
    ByteBuffer bytes;                           // everything decompressed
    std::string detectionPath;                  // the zip member's name, or the path without ".gz" and the like
    std::optional<RowIndex> index;              // the rows, when indexing was asked for and applies
    TabularFormat format = TabularFormat::csv;  // detected, and what `index` was built for
    std::uint8_t delimiter = ',';               // the delimiter `index` was built with
    double indexingSeconds = 0;                 // time the indexer was busy (waiting excluded)
    bool validUtf8 = false;                     // `bytes` are valid UTF-8 (checked while they arrived)
    std::optional<PassedRows> passedRows;       // the first rows of `index`, read while the rest arrived
};

namespace StreamedDecompression {

// Rows handed to StreamFollowing::firstRows, and the decompressed bytes that must have arrived
// (with the stream not yet ended) before they are: smaller files are whole soon enough.
inline constexpr std::size_t kFirstRows = 1000;
inline constexpr std::size_t kFirstRowsAfter = 4u << 20;

// How much indexed text waits before its rows are read (DelimitedRowPass, on every core): what is
// left for the load after the stream ends is about that much. Smaller in tests, so
// that small files are read in many steps.
inline constexpr std::size_t kRowPassStep = 8u << 20;
void setRowPassStepForTesting(std::size_t bytes);

// Decompresses `source` (`compression`, named `path`; `member` chooses a zip member), following
// it as `following` asks. `compressedSize` is the source's size when it is a regular file, else 0.
// Throws like Decompression::decompressInto, and TabularEngineError for a row the index cannot hold.
StreamedRead read(ByteSource& source, Compression compression, const std::string& path, const std::string& member,
                  std::uint64_t compressedSize, const StreamFollowing& following);

}  // namespace StreamedDecompression
