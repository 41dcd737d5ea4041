// Reading a file into the buffer a dataset keeps. Line-based files (CSV, TSV, JSON Lines) are
// indexed while they are read: a second thread follows the reader through the buffer, so a load
// costs about one read.
#pragma once

#include <optional>
#include <string>

#include "engine/ByteBuffer.h"
#include "engine/RowIndexer.h"
#include "engine/TabularFormat.h"

struct IndexedFileRead {
    ByteBuffer bytes;                         // the whole file
    TabularFormat format;                     // detected from the path and the first bytes
    std::uint8_t delimiter;                   // the field delimiter of CSV and TSV (',' for JSON)
    std::optional<RowIndex> index;            // the row index, for CSV, TSV and JSON Lines
    double indexingSeconds = 0;               // time the indexer was busy (waiting excluded)
};

// Reads the file at `path`; indexes its rows on the way when its format is line-based. Throws
// SystemError with the system's error, or TabularEngineError for a row the index cannot hold.
IndexedFileRead readFileIndexingRows(const std::string& path, std::uint64_t maxRowLength);
