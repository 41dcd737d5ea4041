// Reading a file into the buffer a dataset keeps. Delimited files are indexed while they are
// read: a second thread follows the reader through the buffer, so a load costs about one read.
#pragma once

#include <optional>
#include <string>

#include "engine/ByteBuffer.h"
#include "engine/DelimitedRowIndexer.h"
#include "engine/TabularFormat.h"

struct IndexedFileRead {
    ByteBuffer bytes;                         // the whole file
    TabularFormat format;                     // detected from the path and the first bytes
    std::optional<DelimitedRowIndex> index;   // the row index, for CSV and TSV only
    double indexingSeconds = 0;               // time the indexer was busy (waiting excluded)
};

// Reads the file at `path`; indexes its rows on the way when it is delimited text. Throws
// SystemError with the system's error, or TabularEngineError for a row the index cannot hold.
IndexedFileRead readFileIndexingDelimitedRows(const std::string& path, std::uint64_t maxRowLength);
