// In-process benchmarks of the dataset operations over the generated 1,000,000-row logistics
// dataset (already loaded): plain and regular-expression search, numeric and text sort, column
// extraction and statistics (a numeric column, a few-valued text column and the all-distinct id
// column the main window profiles after every load), and the text order and number rule on their own.
// The operations run twice: argument 0 in one range on one thread, argument 1 over every core.
// GRIDWREN_BENCH_ROWS sets another row count (e.g. 10000000).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "engine/core/NumberRule.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/core/TabularDataset.h"
#include "engine/core/TextOrder.h"
#include "engine/operations/ColumnExtraction.h"
#include "engine/operations/ColumnStatistics.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/RowFiltering.h"
#include "engine/operations/RowSorting.h"

namespace {
// Times searches, sorts, extraction and statistics over one dataset that all of them share and
// none changes. sample() builds it on first use and allRows() derives the row list from it;
// kWarmedUp calls both during static initialization, so neither cost falls into a timed loop.
// Since statics here are initialized in order of definition, this row count has to stay above
// kWarmedUp. The last two benchmarks need no dataset and time single calls on fixed strings.
const std::int64_t kRows =
    std::getenv("GRIDWREN_BENCH_ROWS") ? std::atoll(std::getenv("GRIDWREN_BENCH_ROWS")) : 1000000;

// One range on one thread (argument 0) or every core (argument 1).
ParallelRanges::ScopedGrain grainFor(const benchmark::State& state) {
    // Reads the benchmark's first argument, so it suits only benchmarks registered with Arg.
    // Callers keep the result in a named local so that it lives through the whole timed loop; an
    // unnamed temporary would be gone before the loop starts.
    return ParallelRanges::ScopedGrain(state.range(0) ? ParallelRanges::kDefaultGrain : SIZE_MAX);
}
constexpr std::int64_t kIdColumn = 0;      // idLeadingZero: "00000001", …, every value distinct
constexpr std::int64_t kStatusColumn = 5;  // text: "Customs Hold", "Delivered", …
constexpr std::int64_t kCostColumn = 7;    // double: "5.24"

const TabularDataset& sample() {
    static const DatasetPtr dataset = SampleDatasetGenerator::generateLogisticsDataset(kRows);
    return *dataset;
}

const RowIndices& allRows() {
    static const RowIndices rows = filterRowIndices(sample(), "", false, false);
    return rows;
}

// Builds the dataset before the first timed iteration.
const bool kWarmedUp = (allRows(), true);

void BM_SearchAsciiFolded(benchmark::State& state) {
    const ParallelRanges::ScopedGrain grain = grainFor(state);
    // The row list is a temporary inside the timed expression, so building and freeing it count
    // towards the figure.
    for (auto _ : state) benchmark::DoNotOptimize(filterRowIndices(sample(), "customs hold", false, false).size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SearchAsciiFolded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SearchNonAscii(benchmark::State& state) {
    const ParallelRanges::ScopedGrain grain = grainFor(state);
    // The escapes are the two UTF-8 bytes of an o with diaeresis. A hex escape runs on through any
    // hex digits after it; here the letter l ends it, but a following a to f would be swallowed.
    for (auto _ : state) benchmark::DoNotOptimize(filterRowIndices(sample(), "h\xC3\xB6ld", false, false).size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SearchNonAscii)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SearchRegex(benchmark::State& state) {
    const ParallelRanges::ScopedGrain grain = grainFor(state);
    // The anchors ask for text that starts with 9007 and ends with 5: 90075 is the shortest match,
    // and 90071 fails.
    for (auto _ : state) benchmark::DoNotOptimize(filterRowIndices(sample(), "^9007.*5$", true, false).size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SearchRegex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SortNumericColumn(benchmark::State& state) {
    const ParallelRanges::ScopedGrain grain = grainFor(state);
    // Every iteration sorts the same constant list, so no run starts from an already sorted
    // result. front() needs at least one row.
    for (auto _ : state) benchmark::DoNotOptimize(sortedRowIndices(sample(), allRows(), kCostColumn, true).front());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortNumericColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SortTextColumn(benchmark::State& state) {
    const ParallelRanges::ScopedGrain grain = grainFor(state);
    for (auto _ : state) benchmark::DoNotOptimize(sortedRowIndices(sample(), allRows(), kStatusColumn, false).front());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortTextColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Registered without Arg, so it has no range(0) to read and sets no grain: it runs once, not in
// the two variants of the other dataset benchmarks.
void BM_ExtractColumn(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(extractColumnValues(sample(), kCostColumn, allRows()).size());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExtractColumn)->Unit(benchmark::kMillisecond);

void BM_StatsNumericColumn(benchmark::State& state) {
    const ParallelRanges::ScopedGrain grain = grainFor(state);
    for (auto _ : state) benchmark::DoNotOptimize(computeColumnStats(sample(), kCostColumn).uniqueCount);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StatsNumericColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StatsTextColumn(benchmark::State& state) {
    const ParallelRanges::ScopedGrain grain = grainFor(state);
    for (auto _ : state) benchmark::DoNotOptimize(computeColumnStats(sample(), kStatusColumn).uniqueCount);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StatsTextColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StatsDistinctIdColumn(benchmark::State& state) {
    const ParallelRanges::ScopedGrain grain = grainFor(state);
    for (auto _ : state) benchmark::DoNotOptimize(computeColumnStats(sample(), kIdColumn).uniqueCount);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StatsDistinctIdColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextOrderCompare(benchmark::State& state) {
    // The pairs differ at the last letter, in encoding only (a precomposed e acute against e plus
    // a combining acute, which Unicode treats as equivalent), and at the third letter after a
    // shared accented start.
    const std::string_view pairs[][2] = {{"Customs Hold", "Customs Hole"},
                                         {"caf\xC3\xA9 noir", "cafe\xCC\x81 noir"},
                                         {"\xC3\xA9t\xC3\xA9", "\xC3\xA9tage"}};
    for (auto _ : state) {
        for (const auto& pair : pairs) benchmark::DoNotOptimize(TextOrder::compare(pair[0], pair[1]));
    }
    // Counts single comparisons, so the factor must equal the number of pairs: 1,000 iterations
    // report 3,000 items.
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_TextOrderCompare);

void BM_NumberRuleParse(benchmark::State& state) {
    // Mixes decimal, signed, exponent and C hexadecimal float notation (0x1.8p3 is 1.5 times 8, or
    // 12) with plain text and an empty string, so the figure averages over unlike inputs.
    const std::string_view texts[] = {"5.24", "-1234567.891", "1e-5", "0x1.8p3", "Customs Hold", ""};
    for (auto _ : state) {
        for (std::string_view text : texts) benchmark::DoNotOptimize(NumberRule::parse(text));
    }
    // The factor is the number of texts above and has to change with them.
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_NumberRuleParse);
}  // namespace
