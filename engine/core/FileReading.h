// Reading a file into the buffer a dataset keeps. Line-based files (CSV, TSV, JSON Lines) are
// indexed while they are read: a second thread follows the reader through the buffer, so a load
// costs about one read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ByteBuffer.h"
#include "engine/core/RowIndexer.h"
#include "engine/core/TabularFormat.h"

struct IndexedFileRead {
    ByteBuffer bytes;               // the whole file
    TabularFormat format;           // detected from the path and the first bytes
    std::uint8_t delimiter;         // the field delimiter of CSV and TSV (',' for JSON)
    std::optional<RowIndex> index;  // the row index, for CSV, TSV and JSON Lines
    double indexingSeconds = 0;     // time the indexer was busy (waiting excluded)
};

// Decides a file's format and delimiter from its path and its first bytes (up to 64 KiB, or the
// whole file). The row index of CSV and TSV is built with that delimiter.
using FormatDetector = DetectedFormat (*)(std::string_view path, std::optional<std::string_view> firstBytes);

// Reads the regular file at `path`; indexes its rows on the way when `detect` says the format is
// line-based. A line-based file larger than half of the memory available is mapped read-only
// instead of read (ByteBuffer::isFileMapping). Throws SystemError with the system's error, TabularEngineError for a row the index
// cannot hold, or ResourceError for a file that is not regular, does not fit in memory or changed
// while it was read.
IndexedFileRead readFileIndexingRows(const std::string& path, std::uint64_t maxRowLength, FormatDetector detect);
// Reads a whole regular file into a padded buffer; throws like readFileIndexingRows.
ByteBuffer readWholeFile(const std::string& path);

// Maps line-based files larger than `bytes` (0 restores the automatic threshold). Tests use it to
// reach the mapped path with small files; production code never sets it.
void setMappingThresholdForTesting(std::uint64_t bytes);

// Runs `hook` after the first block of every later read (an empty hook removes it). Tests use it
// to change a file while it is being read; production code never sets it.
void setAfterFirstReadForTesting(std::function<void()> hook);
