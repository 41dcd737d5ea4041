// TabularEngine: the way into the data model. Loads files and byte buffers into datasets; the
// builders and row parsers of each format live in delimited/ and json/, type inference in
// ColumnTypeInference.h. Every function is pure and may run on any thread; load failures are thrown
// as TabularEngineError or SystemError (see their what()).
//
//     DatasetPtr dataset = TabularEngine::loadFile("/data/shipments.csv");
//     std::printf("%lld rows\n", static_cast<long long>(dataset->rowCount()));
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "engine/core/ColumnType.h"
#include "engine/core/TabularDataset.h"
#include "engine/core/TabularFormat.h"
#include "engine/formats/LoadObserver.h"
#include "engine/formats/LoadOptions.h"
#include "engine/formats/input/KeptSource.h"

namespace TabularEngine {

// Seconds on a steady clock; builders measure parseDurationMs from a start time taken this way.
double currentTimeSeconds();

// ---- Load entry ----

// Reads the file at `path` once, detects its format and builds the dataset. A path of "-" reads
// standard input; compressed files are recognised by their first bytes.
DatasetPtr loadFile(const std::string& path);
// The same with the reading choices of `options` in place of detection.
DatasetPtr loadFile(const std::string& path, const LoadOptions& options);
// The same, telling `observer` of the progress and the first rows of a compressed file.
DatasetPtr loadFile(const std::string& path, const LoadOptions& options, const LoadObserver& observer);

// A load and what it kept of its source.
struct KeptLoad {
    DatasetPtr dataset;
    KeptSourcePtr source;  // null when nothing was kept
};
// Loads like loadFile and keeps the bytes read where that costs no memory beyond the dataset's
// own (a file's mapping, or bytes the dataset reads as they stand), and always for standard
// input, which cannot be read twice. With `earlier` (a kept source of the same path and zip
// member, whose file has not changed since: KeptSource::standsFor), starts from its bytes instead
// of reading: other layout choices index them again, another encoding transcodes them.
KeptLoad loadFileKeepingSource(const std::string& path, const LoadOptions& options, const LoadObserver& observer,
                               const KeptSourcePtr& earlier = nullptr);
// Builds a dataset from bytes already in memory whose format is known.
DatasetPtr loadData(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName, TabularFormat format);

// The row decoder a dataset of `format` uses for TabularDataset::row.
RowDecoder rowDecoderFor(TabularFormat format);

// ---- Limits ----

// The longest row the index can hold. Tests lower it to reach the over-long-row error cheaply;
// production code never changes it.
std::uint64_t maximumRowLength();
void setMaximumRowLengthForTesting(std::uint64_t length);

}  // namespace TabularEngine
