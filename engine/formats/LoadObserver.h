// LoadObserver: what the caller of a load hears while it runs, on the loading thread. A compressed
// file reports the compressed bytes read out of its size, and, when it is large, hands out its
// first rows as a small dataset of their own before the rest has arrived, so that a window can
// show them; the load's result replaces them. Both are optional.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/TabularDataset.h"

struct LoadObserver {
    // Compressed bytes read so far and the compressed file's size (0 when it is not known, as for
    // standard input).
    std::function<void(std::uint64_t read, std::uint64_t total)> progress;
    // At most once: a dataset of the first rows of a compressed file still being read. It is a
    // preview, never the file: the load either returns the whole or fails.
    std::function<void(DatasetPtr firstRows)> firstRows;
};
