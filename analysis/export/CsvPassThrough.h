// CsvPassThrough: the shortcut that lets a CSV export copy a comma-separated row's bytes as they
// are. Most rows hold no quote and no value a spreadsheet could read as a formula; for those the
// exported line is byte for byte the stored row, so decoding, protecting and re-escaping every
// field can be skipped.
#pragma once

#include <cstddef>
#include <string_view>

namespace CsvPassThrough {
// True when `row`, stored comma-separated in valid UTF-8, exports unchanged under `columnCount`
// headers: no quote, CR or LF, exactly columnCount − 1 commas, and with `formulaProtection` no
// field starting with = + @ - or a tab. `row` must stay readable for 15 bytes past its end (the
// dataset's buffer padding guarantees it).
bool exportsUnchanged(std::string_view row, std::size_t columnCount, bool formulaProtection);
}  // namespace CsvPassThrough
