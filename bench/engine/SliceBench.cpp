// In-process benchmarks of column filters and multi-key sorting over the generated logistics
// dataset (1,000,000 rows; GRIDWREN_BENCH_ROWS for another count), each beside the operation it
// is held to: a value filter, a numeric range and a "contains" against the plain search for a
// text over all cells (at most 1.0×); a second chip narrowing the first one's rows (at most 0.5×
// of the search); a three-key sort against a one-key sort (at most 1.5×). Every case runs on
// every core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/operations/ColumnFiltering.h"
#include "engine/operations/MultiKeySorting.h"
#include "engine/operations/RowFiltering.h"
#include "engine/operations/RowSorting.h"

namespace {
const std::int64_t kRows =
    std::getenv("GRIDWREN_BENCH_ROWS") ? std::atoll(std::getenv("GRIDWREN_BENCH_ROWS")) : 1000000;
constexpr std::int64_t kCarrierColumn = 4;  // text: "FedEx", "UPS", …
constexpr std::int64_t kStatusColumn = 5;   // text: "Customs Hold", "Delivered", …
constexpr std::int64_t kCostColumn = 7;     // double
constexpr std::int64_t kDateColumn = 8;     // date

const TabularDataset& sample() {
    static const DatasetPtr dataset = SampleDatasetGenerator::generateLogisticsDataset(kRows);
    return *dataset;
}
const bool kWarmedUp = (sample(), true);

ColumnFilter carrierIsFedEx() { return {kCarrierColumn, FilterOperator::equals, "FedEx", {}, {}}; }
ColumnFilter costBetween10And20() { return {kCostColumn, FilterOperator::between, "10", "20", {}}; }
ColumnFilter statusContainsCustomsHold() { return {kStatusColumn, FilterOperator::contains, "customs hold", {}, {}}; }

template <typename Run>
void timed(benchmark::State& state, Run&& run) {
    for (auto _ : state) benchmark::DoNotOptimize(run().size());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SliceSearchFedEx(benchmark::State& state) {
    timed(state, [] { return filterRowIndices(sample(), "FedEx", false, false); });
}
BENCHMARK(BM_SliceSearchFedEx)->Unit(benchmark::kMillisecond);

void BM_SliceSearchCustomsHold(benchmark::State& state) {
    timed(state, [] { return filterRowIndices(sample(), "customs hold", false, false); });
}
BENCHMARK(BM_SliceSearchCustomsHold)->Unit(benchmark::kMillisecond);

void BM_SliceFilterValue(benchmark::State& state) {
    timed(state, [] { return filterRowsByColumns(sample(), {carrierIsFedEx()}, false); });
}
BENCHMARK(BM_SliceFilterValue)->Unit(benchmark::kMillisecond);

void BM_SliceFilterRange(benchmark::State& state) {
    timed(state, [] { return filterRowsByColumns(sample(), {costBetween10And20()}, false); });
}
BENCHMARK(BM_SliceFilterRange)->Unit(benchmark::kMillisecond);

void BM_SliceFilterContains(benchmark::State& state) {
    timed(state, [] { return filterRowsByColumns(sample(), {statusContainsCustomsHold()}, false); });
}
BENCHMARK(BM_SliceFilterContains)->Unit(benchmark::kMillisecond);

void BM_SliceFilterDateAfter(benchmark::State& state) {
    timed(state, [] {
        return filterRowsByColumns(sample(), {{kDateColumn, FilterOperator::greater, "2026-06-01", {}, {}}}, false);
    });
}
BENCHMARK(BM_SliceFilterDateAfter)->Unit(benchmark::kMillisecond);

// The second chip narrows the rows the first one left.
void BM_SliceSecondChip(benchmark::State& state) {
    const RowIndices first = filterRowsByColumns(sample(), {carrierIsFedEx()}, false);
    timed(state, [&] { return filterRowsByColumns(sample(), {costBetween10And20()}, false, first); });
}
BENCHMARK(BM_SliceSecondChip)->Unit(benchmark::kMillisecond);

const RowIndices& allRows() {
    static const RowIndices rows = filterRowIndices(sample(), "", false, false);
    return rows;
}

void BM_SliceSortOneKey(benchmark::State& state) {
    timed(state, [] { return sortedRowIndices(sample(), allRows(), kCostColumn, true); });
}
BENCHMARK(BM_SliceSortOneKey)->Unit(benchmark::kMillisecond);

void BM_SliceSortThreeKeys(benchmark::State& state) {
    const SortKey keys[] = {{kCarrierColumn, true}, {kStatusColumn, true}, {kCostColumn, false}};
    timed(state, [&] { return sortedRowIndicesByKeys(sample(), allRows(), keys); });
}
BENCHMARK(BM_SliceSortThreeKeys)->Unit(benchmark::kMillisecond);
}  // namespace
