// Reading a file into the buffer a dataset keeps. Line-based files (CSV, TSV, JSON Lines) are
// mapped read-only and indexed through the mapping on every engine thread, so a load costs about
// one pass over the page cache; other files are copied into one anonymous buffer.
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

// Reads the regular file at `path`; indexes its rows when `detect` says the format is
// line-based. A line-based file is mapped read-only (ByteBuffer::isFileMapping) unless it reports
// no size or lies on a network file system; everything else is copied. Throws SystemError with
// the system's error, TabularEngineError for a row the index cannot hold, or ResourceError for a
// file that is not regular, does not fit in memory or changed while it was read.
IndexedFileRead readFileIndexingRows(const std::string& path, std::uint64_t maxRowLength, FormatDetector detect);
// Reads a whole regular file into a padded buffer; throws like readFileIndexingRows.
ByteBuffer readWholeFile(const std::string& path);

// Copies line-based files of at most `bytes` bytes instead of mapping them (0 restores the
// default: every file with a size is mapped). Tests use it to compare the copy with the mapping;
// production code never sets it.
void setMappingThresholdForTesting(std::uint64_t bytes);

// Runs `hook` after the first block of every later read (an empty hook removes it). Tests use it
// to change a file while it is being read; production code never sets it.
void setAfterFirstReadForTesting(std::function<void()> hook);
