// Shared helpers of the analysis tests: datasets loaded from real files in a temporary folder.
#pragma once

#include <string>
#include <string_view>

#include "engine/formats/TabularEngine.h"
#include "support/TempDir.h"

// Writes `bytes` to `name` in `dir` and loads it as the window would.
inline DatasetPtr loadFixture(const TempDir& dir, const std::string& name, std::string_view bytes) {
    return TabularEngine::loadFile(dir.write(name, bytes));
}

// The same dataset typed by the 200-row sample alone, as loads typed it before they read every
// row: columns whose later cells do not fit their type, which the SQL converters must still bind
// as a typed copy would.
DatasetPtr withSampledTypes(const DatasetPtr& dataset);

// A dataset without any header, over `bytes` whose rows are separated by LF; built directly
// because no file loads that way.
DatasetPtr headerlessDataset(std::string_view bytes);
