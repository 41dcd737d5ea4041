// Reading a file into the buffer a dataset keeps. Line-based files (CSV, TSV, JSON Lines) are
// indexed while they are read: a second thread follows the reader through the buffer, so a load
// costs about one read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ByteBuffer.h"
#include "engine/core/RowIndexer.h"
#include "engine/core/TabularFormat.h"

struct IndexedFileRead {
    ByteBuffer bytes;                         // the whole file
    TabularFormat format;                     // detected from the path and the first bytes
    std::uint8_t delimiter;                   // the field delimiter of CSV and TSV (',' for JSON)
    std::optional<RowIndex> index;            // the row index, for CSV, TSV and JSON Lines
    double indexingSeconds = 0;               // time the indexer was busy (waiting excluded)
};

// Decides a file's format and delimiter from its path and its first bytes (up to 64 KiB, or the
// whole file). The row index of CSV and TSV is built with that delimiter.
using FormatDetector = DetectedFormat (*)(std::string_view path, std::optional<std::string_view> firstBytes);

// Reads the file at `path`; indexes its rows on the way when `detect` says the format is
// line-based. Throws SystemError with the system's error, or TabularEngineError for a row the
// index cannot hold.
IndexedFileRead readFileIndexingRows(const std::string& path, std::uint64_t maxRowLength, FormatDetector detect);
// Reads a whole file into a padded buffer; throws SystemError with the system's error.
ByteBuffer readWholeFile(const std::string& path);
