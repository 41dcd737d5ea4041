// LoadPipeline: the load from a path and LoadOptions to a dataset. It reads the source (the file
// reader for plain files, which indexes rows while it reads; SourceReading for standard input and
// compressed files, whose rows are indexed while they are decompressed), settles the encoding (UTF-8 validated, or transcoded once), takes away
// what lies around the table, and builds the dataset with the irregular rows counted.
#pragma once

#include <string>

#include "engine/core/TabularDataset.h"
#include "engine/formats/LoadObserver.h"
#include "engine/formats/LoadOptions.h"

namespace LoadPipeline {
DatasetPtr load(const std::string& path, const LoadOptions& options, const LoadObserver& observer = {});
}  // namespace LoadPipeline
