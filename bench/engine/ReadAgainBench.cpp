// Reading the 1,000,000-row sample again with another delimiter chosen (Reopen With…): from the
// file, as a fresh load does, against from the bytes the first load kept, for the plain file (its
// mapping kept), a gzip and a bzip2 copy (their decompressed bytes kept). And the first load with
// and without keeping, whose peak memory `/usr/bin/time -v` compares when each runs alone (the
// files stay in the temporary folder, so a later run does not generate them again).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"

namespace {
const std::filesystem::path& sampleFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made = std::filesystem::temp_directory_path() / "gridwren-bench-read-again";
        if (std::filesystem::exists(made / "sample.csv.bz2")) return made;
        std::filesystem::create_directories(made);
        const ByteBuffer bytes = SampleDatasetGenerator::generateLogisticsCSVData(1000000);
        const std::string path = (made / "sample.csv").string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        const std::string quoted = "'" + path + "'";
        if (std::system(("gzip -6 -k -f " + quoted + " && bzip2 -9 -k -f " + quoted).c_str()) != 0) std::abort();
        return made;
    }();
    return folder;
}

// state.range(0): 0 the plain file, 1 gzip, 2 bzip2; state.range(1): 0 from the file, 1 from the
// kept bytes.
void BM_ReadAgainWithAnotherDelimiter(benchmark::State& state) {
    static const char* const names[] = {"sample.csv", "sample.csv.gz", "sample.csv.bz2"};
    const std::string path = (sampleFolder() / names[state.range(0)]).string();
    const bool fromKept = state.range(1) == 1;
    const TabularEngine::KeptLoad first = TabularEngine::loadFileKeepingSource(path, {}, {});
    if (!first.source) {
        state.SkipWithError("nothing was kept");
        return;
    }
    LoadOptions semicolon;
    semicolon.delimiter = ';';
    for (auto _ : state) {
        TabularEngine::KeptLoad again =
            TabularEngine::loadFileKeepingSource(path, semicolon, {}, fromKept ? first.source : nullptr);
        benchmark::DoNotOptimize(again.dataset->rowCount());
    }
    state.SetBytesProcessed(state.iterations() * first.dataset->fileSizeBytes);
}
BENCHMARK(BM_ReadAgainWithAnotherDelimiter)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"source", "kept"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// state.range(0): the source as above; state.range(1): 0 loadFile, 1 loadFileKeepingSource.
void BM_FirstLoad(benchmark::State& state) {
    static const char* const names[] = {"sample.csv", "sample.csv.gz", "sample.csv.bz2"};
    const std::string path = (sampleFolder() / names[state.range(0)]).string();
    const bool keeping = state.range(1) == 1;
    for (auto _ : state) {
        TabularEngine::KeptLoad load = keeping ? TabularEngine::loadFileKeepingSource(path, {}, {})
                                               : TabularEngine::KeptLoad{TabularEngine::loadFile(path), nullptr};
        benchmark::DoNotOptimize(load.dataset->rowCount());
    }
}
BENCHMARK(BM_FirstLoad)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"source", "keeping"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
}  // namespace
