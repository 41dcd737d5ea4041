// In-process load benchmarks over the generated logistics file: the row scan alone and a full
// load from a file in the page cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/RowIndexer.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/core/FileReading.h"
#include "engine/formats/TabularEngine.h"

namespace {
const ByteBuffer& sampleBytes() {
    static const ByteBuffer bytes = SampleDatasetGenerator::generateLogisticsCSVData(1000000);
    return bytes;
}

void BM_RowScan(benchmark::State& state) {
    const ByteBuffer& bytes = sampleBytes();
    for (auto _ : state) {
        RowIndex index = indexDelimitedRows(bytes.view(), ',', UINT32_MAX);
        benchmark::DoNotOptimize(index.rowOffsets.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RowScan)->Unit(benchmark::kMillisecond);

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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sampleBytes().size()));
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sampleBytes().size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);
}  // namespace
