// Fuzz target: loadFile on a real file, so reading, format detection and delimiter sniffing run
// as for a file the user opens. The first byte picks the file name's extension.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "engine/formats/TabularEngine.h"
#include "fuzz/FuzzDataset.h"

namespace {
// A private folder for the input file, made once per process.
const std::string& scratchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/gridwren-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made);
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kNames[] = {"data.csv", "data.tsv",    "data.json", "data.jsonl",
                                         "data.txt", "data.ndjson", "data"};
    const std::string path = scratchFolder() + "/" + kNames[data[0] % 7];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, file) != size - 1) std::abort();
    std::fclose(file);
    fuzzing::exerciseBuilt([&] { return TabularEngine::loadFile(path); });
    std::remove(path.c_str());
    return 0;
}
