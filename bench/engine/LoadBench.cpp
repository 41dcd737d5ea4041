// In-process load benchmarks over the generated logistics file: the row scan alone (also over a
// quote-heavy variant of the same rows), the pass after it that counts the rows' fields and
// confirms the column types, and a full load from a file in the page cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/RowIndexer.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/core/FileReading.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/ColumnTypeConfirmation.h"
#include "engine/formats/delimited/DelimitedLoading.h"

namespace {
const ByteBuffer& sampleBytes() {
    static const ByteBuffer bytes = SampleDatasetGenerator::generateLogisticsCSVData(1000000);
    return bytes;
}

// The sample's rows, each followed by a quoted note (delimiters, doubled quotes, every third one a
// line break) and an unquoted one with inch marks: quotes in every 64-byte block, well placed and
// stray.
const ByteBuffer& quoteHeavyBytes() {
    static const ByteBuffer bytes = [] {
        const std::string_view sample = sampleBytes().view();
        std::string text;
        text.reserve(sample.size() * 2);
        std::size_t line = 0;
        for (std::size_t start = 0; start < sample.size(); ++line) {
            std::size_t end = sample.find('\n', start);
            if (end == std::string_view::npos) end = sample.size();
            text.append(sample.substr(start, end - start));
            text += line % 3 == 1 ? ",\"Ring twice,\nthen \"\"wait\"\"\"" : ",\"Fragile, box \"\"A\"\" of 3\"";
            text += line % 2 ? ",Poster tube 12\" x 3\"\n" : ",plain\n";
            start = end + 1;
        }
        return ByteBuffer::copyOf(text);
    }();
    return bytes;
}

void BM_RowScan(benchmark::State& state, const ByteBuffer& (*bytesOf)()) {
    const ByteBuffer& bytes = bytesOf();
    for (auto _ : state) {
        RowIndex index = indexDelimitedRows(bytes.view(), ',', UINT32_MAX);
        benchmark::DoNotOptimize(index.rowOffsets.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_RowScan, sample, sampleBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RowScan, quoteHeavy, quoteHeavyBytes)->Unit(benchmark::kMillisecond);

// The pass over the indexed rows that follows the row scan in every delimited load.
void BM_RowPass(benchmark::State& state, const ByteBuffer& (*bytesOf)()) {
    const ByteBuffer& bytes = bytesOf();
    const RowIndex index = indexDelimitedRows(bytes.view(), ',', UINT32_MAX);
    const std::vector<std::string> headers =
        TabularEngine::parseDelimitedRow(bytes.view(), static_cast<std::int64_t>(index.header->first),
                                         static_cast<std::int64_t>(index.header->second), ',', 0);
    for (auto _ : state) {
        TabularEngine::ConfirmedDelimitedRows rows =
            TabularEngine::confirmDelimitedRows(bytes.view(), ',', headers, index.rowOffsets, index.rowLengths);
        benchmark::DoNotOptimize(rows.types.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_RowPass, sample, sampleBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RowPass, quoteHeavy, quoteHeavyBytes)->Unit(benchmark::kMillisecond);

void BM_LoadFile(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "gridwren-bench-load.csv").string();
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(sampleBytes().data(), 1, sampleBytes().size(), file);
        std::fclose(file);
    }
    for (auto _ : state) {
        DatasetPtr dataset = TabularEngine::loadFile(path);
        benchmark::DoNotOptimize(dataset->rowCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sampleBytes().size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
void BM_ReadWholeFile(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "gridwren-bench-read.csv").string();
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(sampleBytes().data(), 1, sampleBytes().size(), file);
        std::fclose(file);
    }
    for (auto _ : state) {
        ByteBuffer bytes = readWholeFile(path);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sampleBytes().size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);
}  // namespace
