// In-process benchmarks of the analysis engines over the generated logistics data: the SQL load
// and query, a diff against a lightly changed copy, and a streamed CSV export.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <numeric>

#include "analysis/diff/CSVDiffEngine.h"
#include "analysis/sql/SQLiteQueryEngine.h"
#include "analysis/export/SafeExporter.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"

namespace {
constexpr std::int64_t kRows = 200000;

const DatasetPtr& sample() {
    static const DatasetPtr dataset = SampleDatasetGenerator::generateLogisticsDataset(kRows);
    return dataset;
}

// The sample with every 100th row's status changed and every 200th row's key renamed.
const DatasetPtr& changedSample() {
    static const DatasetPtr dataset = [] {
        const ByteBuffer original = SampleDatasetGenerator::generateLogisticsCSVData(kRows);
        std::string text(original.view());
        std::string changed;
        changed.reserve(text.size());
        std::size_t start = 0;
        for (std::int64_t line = 0; start < text.size(); ++line) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string row = text.substr(start, end - start);
            if (line > 0 && line % 200 == 0) row = "N" + row;
            if (line > 0 && line % 100 == 50) row += "x";
            changed += row + "\n";
            start = end + 1;
        }
        return TabularEngine::loadData(ByteBuffer::copyOf(changed), std::nullopt, "changed.csv", TabularFormat::csv);
    }();
    return dataset;
}

void BM_SqlGroupBy(benchmark::State& state) {
    SQLiteQueryEngine engine;
    for (auto _ : state) {
        SQLQueryResult result = engine.execute("SELECT carrier, COUNT(*) FROM data GROUP BY carrier", *sample(), 10000);
        benchmark::DoNotOptimize(result.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SqlGroupBy)->Unit(benchmark::kMillisecond);

void BM_Diff(benchmark::State& state) {
    const DatasetPtr& left = sample();
    const DatasetPtr& right = changedSample();
    for (auto _ : state) {
        CSVDiffResult result = CSVDiffEngine::compare(*left, *right, std::nullopt);
        benchmark::DoNotOptimize(result.items.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows * 2);
}
BENCHMARK(BM_Diff)->Unit(benchmark::kMillisecond);

// The diff sheet's current file under a window's filters: every row listed (what a filter that
// keeps all rows hands over), against BM_Diff's whole-file walk of the same rows.
void BM_DiffListedLeftRows(benchmark::State& state) {
    const DatasetPtr& left = sample();
    const DatasetPtr& right = changedSample();
    std::vector<std::int64_t> rows(static_cast<std::size_t>(left->rowCount()));
    std::iota(rows.begin(), rows.end(), std::int64_t{0});
    for (auto _ : state) {
        CSVDiffResult result = CSVDiffEngine::compare(*left, rows, *right, std::nullopt);
        benchmark::DoNotOptimize(result.items.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows * 2);
}
BENCHMARK(BM_DiffListedLeftRows)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "gridwren-bench-export.csv").string();
    for (auto _ : state) SafeExporter::exportDataset(*sample(), std::nullopt, path, ExportFormat::csv, true);
    state.SetBytesProcessed(state.iterations() * sample()->fileSizeBytes);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);
}  // namespace
