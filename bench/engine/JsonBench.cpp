// In-process JSON benchmarks over the logistics sample turned into JSON Lines (one object per row,
// keys in column order, every value a string): the line index alone, decoding one row, and the
// rewrite of the same objects given as one JSON array.
#include <benchmark/benchmark.h>

#include "engine/core/RowIndexer.h"
#include "engine/formats/json/JsonWriter.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/json/JsonLoading.h"

namespace {
// Turns the CSV sample into JSON text once per process and times three ways of reading it.
// sampleObjects builds the text, jsonLines keeps one copy that the index and decode benchmarks
// share, and the array benchmark builds its own with another separator. These inputs are
// function-local statics first touched before the timed loops, so building them stays out of the
// figures.
constexpr std::int64_t kRows = 200000;

// The sample's rows as JSON objects, each followed by `separator`.
std::string sampleObjects(std::string_view separator) {
    DatasetPtr csv = TabularEngine::loadData(SampleDatasetGenerator::generateLogisticsCSVData(kRows), std::nullopt,
                                             "sample.csv", TabularFormat::csv);
    std::string text;
    for (std::int64_t row = 0; row < csv->rowCount(); ++row) {
        text += '{';
        for (std::int64_t column = 0; column < csv->columnCount(); ++column) {
            if (column > 0) text += ',';
            JsonWriter::appendString(text, csv->headers[static_cast<std::size_t>(column)]);
            text += ':';
            JsonWriter::appendString(text, csv->cell(row, column));
        }
        text += '}';
        // The separator follows the last object too: a newline simply ends the last JSON line,
        // while a comma obliges the caller to add one more element.
        text += separator;
    }
    return text;
}

const ByteBuffer& jsonLines() {
    static const ByteBuffer bytes = ByteBuffer::copyOf(sampleObjects("\n"));
    return bytes;
}

void BM_JsonLineIndex(benchmark::State& state) {
    const ByteBuffer& bytes = jsonLines();
    for (auto _ : state) {
        RowIndex index = indexJsonLines(bytes.view(), UINT32_MAX);
        benchmark::DoNotOptimize(index.rowOffsets.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_JsonLineIndex)->Unit(benchmark::kMillisecond);

void BM_JsonRowDecode(benchmark::State& state) {
    static const DatasetPtr dataset =
        TabularEngine::loadData(ByteBuffer::copyOf(jsonLines().view()), std::nullopt, "s.jsonl", TabularFormat::jsonl);
    std::size_t row = 0;
    for (auto _ : state) {
        // Offsets and lengths count bytes in the dataset's own buffer: offset 300 with length 120
        // passes 300 and 420.
        const auto start = static_cast<std::int64_t>(dataset->rowOffsets[row]);
        std::vector<std::string> cells = TabularEngine::parseJSONLRow(
            dataset->data.view(), start, start + dataset->rowLengths[row], dataset->headers);
        benchmark::DoNotOptimize(cells.data());
        // Returns to row 0 after the last row, so any iteration count stays in range; the dataset
        // must hold at least one row.
        row = (row + 1) % dataset->rowOffsets.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_JsonRowDecode);

void BM_JsonArrayLoad(benchmark::State& state) {
    // The closing empty object follows the comma left after the last row, since JSON allows no
    // trailing comma; the array thus holds one object more than there are rows.
    static const std::string array = "[" + sampleObjects(",\n") + "{}]";
    for (auto _ : state) {
        DatasetPtr dataset =
            TabularEngine::loadData(ByteBuffer::copyOf(array), std::nullopt, "s.json", TabularFormat::json);
        benchmark::DoNotOptimize(dataset->rowCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(array.size()));
}
BENCHMARK(BM_JsonArrayLoad)->Unit(benchmark::kMillisecond);
}  // namespace
