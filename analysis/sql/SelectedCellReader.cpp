// The field reader hands out views that live until its next call; a walk over several fields
// keeps those that do not point into the dataset's bytes (unescaped or repaired ones) in copies.
#include "analysis/sql/SelectedCellReader.h"

#include <algorithm>
#include <cassert>
#include <functional>

#include "engine/formats/TabularEngine.h"
#include "engine/formats/json/JsonLoading.h"

// Each read first resets every slot to an empty text, then takes one of three paths: JSON rows are
// decoded whole and the chosen cells picked out, a single delimited column goes through a direct
// field look-up, and several are gathered in one walk that hands matches to keep. Each path sets
// texts_ and inDataset_ together, so a caller can tell views into the dataset from views into
// buffers that the next read reuses.
SelectedCellReader::SelectedCellReader(const TabularDataset& dataset, std::vector<std::int64_t> columns)
    : dataset_(dataset), columns_(std::move(columns)),
      json_(dataset.format == TabularFormat::jsonl || dataset.format == TabularFormat::json),
      fields_(dataset.data.view(), dataset.delimiter), texts_(columns_.size()), inDataset_(columns_.size(), 1),
      copies_(columns_.size()) {
    assert(std::is_sorted(columns_.begin(), columns_.end()));
    assert(columns_.empty() || (columns_.front() >= 0 && columns_.back() < dataset.columnCount()));
}

void SelectedCellReader::read(std::int64_t index) {
    // The reset comes before the early returns, so an unknown row, or one with fewer fields than
    // the selection, leaves empty texts and nothing of the row before.
    std::fill(texts_.begin(), texts_.end(), std::string_view());
    std::fill(inDataset_.begin(), inDataset_.end(), 1);
    if (columns_.empty() || index < 0 || index >= dataset_.rowCount()) return;
    const std::uint64_t start = dataset_.rowOffsets[static_cast<std::size_t>(index)];
    // The end is held to the size of the data: offset 100 and length 50 in 120 bytes give the
    // range 100 to 120.
    const std::uint64_t end =
        std::min<std::uint64_t>(start + dataset_.rowLengths[static_cast<std::size_t>(index)], dataset_.data.size());
    if (start >= end) return;
    if (!json_) {
        readDelimited(start, end);
        return;
    }
    TabularEngine::parseJSONLRowInto(dataset_.data.view(), static_cast<std::int64_t>(start),
                                     static_cast<std::int64_t>(end), dataset_.headers, jsonCells_);
    for (std::size_t slot = 0; slot < columns_.size(); ++slot) {
        texts_[slot] = jsonCells_[static_cast<std::size_t>(columns_[slot])];
        inDataset_[slot] = 0;
    }
}

void SelectedCellReader::readDelimited(std::uint64_t start, std::uint64_t end) {
    if (columns_.size() == 1) {
        const DelimitedFieldReader::Field field = fields_.field(start, end, columns_.front());
        texts_[0] = field.text;
        inDataset_[0] = field.inData;
        return;
    }
    // With columns {2, 5}, slot 0 is filled at column 2 and slot 1 at column 5, where the callback
    // returns true before columns_[2] could be read. This relies on ascending columns without
    // repeats.
    std::size_t slot = 0;
    std::int64_t column = 0;
    fields_.anyCell(start, end, 0, [&](std::string_view text) {
        if (column == columns_[slot]) keep(slot++, text);
        ++column;
        return slot == columns_.size();  // stop after the last selected column
    });
}

void SelectedCellReader::keep(std::size_t slot, std::string_view text) {
    const std::string_view bytes = dataset_.data.view();
    // std::less orders pointers into unrelated buffers consistently, which the built-in < does not
    // promise.
    const std::less<const char*> before;
    const bool inBytes = text.empty() || (!before(text.data(), bytes.data()) &&
                                          !before(bytes.data() + bytes.size(), text.data() + text.size()));
    if (inBytes) {
        texts_[slot] = text;
        inDataset_[slot] = 1;
        return;
    }
    // One string per slot, so a later field of the row does not overwrite an earlier one's copy.
    copies_[slot].assign(text);
    texts_[slot] = copies_[slot];
    inDataset_[slot] = 0;
}
