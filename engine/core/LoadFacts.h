// LoadFacts: what a load found out about a file beyond its rows: the encoding its bytes were in,
// the compression they came in, the member of a wrapping JSON object that held the rows, and the
// rows whose shape does not fit the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct LoadFacts {
    std::string encoding = "UTF-8";          // the encoding the file was read in (the dataset holds UTF-8)
    std::optional<std::string> compression;  // "gzip", "zstd", "bzip2", "xz" or "zip"
    std::string jsonKey;                     // the key of the wrapping object whose array was opened
    std::vector<std::string> jsonKeys;       // every key of that object holding an array of objects
    bool quotesAsPlainBytes = false;         // quotes were read as ordinary bytes
    // Rows (0-based data row indices, ascending) whose field count differs from the header's, or
    // whose quoted section spans thousands of lines or runs to the end of the file.
    std::shared_ptr<const std::vector<std::int64_t>> irregularRows;
    // Delimited text whose every data row holds exactly this many fields and no quote byte, so
    // that its delimiter bytes alone split it; 0 when some row does not, or nobody checked.
    std::size_t uniformFieldCount = 0;

    std::int64_t irregularRowCount() const {
        return irregularRows ? static_cast<std::int64_t>(irregularRows->size()) : 0;
    }
};
