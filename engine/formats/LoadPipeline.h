// LoadPipeline: the load from a path and LoadOptions to a dataset. It reads the source (the file
// reader for plain files, which indexes rows while it reads; SourceReading for standard input and
// compressed files, whose rows are indexed while they are decompressed), settles the encoding (UTF-8 validated, or transcoded once), takes away
// what lies around the table, and builds the dataset with the irregular rows counted. A load may
// keep the bytes it read (KeptSource) and a later one start from them.
#pragma once

#include <string>

#include "engine/core/TabularDataset.h"
#include "engine/formats/LoadObserver.h"
#include "engine/formats/LoadOptions.h"
#include "engine/formats/input/KeptSource.h"

namespace LoadPipeline {

// What a load keeps of its source, and what it may start from.
struct Keeping {
    KeptSourcePtr earlier;  // an earlier read of the path, used when it stands for it (KeptSource::standsFor)
    KeptSourcePtr kept;     // set by the load: its source's bytes, or null when they were not kept
};

// Loads `path` with `options`. With `keeping`, starts from `keeping->earlier` when it stands for
// the path, and keeps the bytes read when that costs no memory beyond the dataset's own (a
// file's mapping, or bytes the dataset reads as they stand), or always for standard input,
// which cannot be read again. Rewrites of kept bytes (other encodings, dropped lines) copy them.
DatasetPtr load(const std::string& path, const LoadOptions& options, const LoadObserver& observer = {},
                Keeping* keeping = nullptr);

}  // namespace LoadPipeline
