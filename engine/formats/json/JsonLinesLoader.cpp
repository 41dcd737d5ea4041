// buildJSONLDataset: JSON Lines stay in the file's own buffer. The load indexes the lines, reads
// the keys of a bounded sample of rows for the headers, and infers column types; every other row
// is parsed only when something asks for it.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/formats/json/JsonHeaderCollector.h"
#include "engine/formats/IndexedDatasetBuilders.h"
#include "engine/formats/json/JsonRowReader.h"
#include "engine/formats/json/JsonValueText.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/ColumnTypeConfirmation.h"
#include "engine/formats/json/JsonLoading.h"
#include "engine/core/TabularEngineError.h"

namespace {

constexpr std::size_t kReadAllRowsUpTo = 4096;  // smaller files: every row is a header sample
constexpr std::size_t kLeadingRows = 1024;      // larger files: these rows, then 1024 spread ones

// Adds the keys of the JSON object in `row` to `collector`; a row that is not a valid JSON
// object adds nothing.
void collectKeys(std::string_view row, JsonHeaderCollector& collector) {
    thread_local std::vector<std::string> keys;
    thread_local std::vector<std::string_view> sortedKeys;
    thread_local std::string ignored;
    thread_local JsonValueWriter writer;
    thread_local JsonOutput scratch;
    std::size_t count = 0;
    const simdjson::error_code error =
        JsonRowReader::forEachMember(row, [&](std::string_view key, simdjson::ondemand::value& value) {
            if (count == keys.size()) keys.emplace_back();
            keys[count++].assign(key);
            return JsonValueText::cellText(value, ignored, writer, scratch);  // checks the value
        });
    if (error != simdjson::SUCCESS) return;
    const auto end = keys.begin() + static_cast<std::ptrdiff_t>(count);
    std::sort(keys.begin(), end);
    sortedKeys.assign(keys.begin(), std::unique(keys.begin(), end));
    collector.addSortedKeys(sortedKeys);
}

// Headers from the rows a load samples: all of a small file; of a larger one rows 0-1023 and
// then every step-th row, so that about 2,048 rows are read whatever the file's size.
std::vector<std::string> discoverHeaders(std::string_view data, const RowIndex& index) {
    JsonHeaderCollector collector;
    const std::size_t rowCount = index.rowOffsets.size();
    auto visit = [&](std::size_t row) {
        collectKeys(data.substr(index.rowOffsets[row], index.rowLengths[row]), collector);
    };
    if (rowCount <= kReadAllRowsUpTo) {
        for (std::size_t row = 0; row < rowCount; ++row) visit(row);
    } else {
        for (std::size_t row = 0; row < kLeadingRows; ++row) visit(row);
        const std::size_t step = (rowCount - kLeadingRows) / kLeadingRows;
        for (std::size_t row = kLeadingRows; row < rowCount; row += step) visit(row);
    }
    return std::move(collector).headers();
}

bool hasJsonExtension(std::string_view fileName) {
    constexpr std::string_view kExtension = ".json";
    if (fileName.size() < kExtension.size()) return false;
    const std::string_view tail = fileName.substr(fileName.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 0x20 : a) == b; });
}

}  // namespace

namespace TabularEngine {

DatasetPtr buildJSONLDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                             double startTime) {
    RowIndex index = indexJsonLines(data.view(), maximumRowLength());
    return datasetFromJsonLineIndex(std::move(data), std::move(index), std::move(fileURL), std::move(fileName),
                                    startTime);
}

}  // namespace TabularEngine

DatasetPtr datasetFromJsonLineIndex(ByteBuffer data, RowIndex index, std::optional<std::string> fileURL,
                                    std::string fileName, double startTime, LoadFacts facts) {
    using namespace TabularEngine;
    if (index.rowOffsets.empty()) throw TabularEngineError::emptyFile();

    std::vector<std::string> headers = discoverHeaders(data.view(), index);
    if (headers.empty()) {
        // A .json file reaches this loader when it starts with '{': one object spread over lines,
        // most likely, where a JSON file was to hold an array of objects.
        if (hasJsonExtension(fileName)) throw TabularEngineError::invalidFormat("Expected a JSON array of objects.");
        throw TabularEngineError::invalidFormat("No valid JSON objects found in JSONL file.");
    }

    constexpr std::uint8_t kDelimiter = ',';
    ConfirmedJsonLines confirmed = confirmJsonLines(data.view(), headers, index.rowOffsets, index.rowLengths);
    std::vector<ColumnType> types = std::move(confirmed.types);
    // Lines that are not a valid JSON object show empty cells: they are the file's irregular rows.
    if (!confirmed.invalidRows.empty())
        facts.irregularRows = std::make_shared<const std::vector<std::int64_t>>(std::move(confirmed.invalidRows));
    const double parseDurationMs = (currentTimeSeconds() - startTime) * 1000.0;
    return std::make_shared<const TabularDataset>(
        std::move(data), std::move(fileURL), std::move(fileName), TabularFormat::jsonl, kDelimiter, std::move(headers),
        std::move(types), std::move(index.rowOffsets), std::move(index.rowLengths), parseDurationMs,
        TabularEngine::rowDecoderFor(TabularFormat::jsonl), std::move(facts));
}
