// Fuzz target: delimited text (comma, semicolon, tab) through the builder and every reader.
// The first byte picks the dialect; the rest is the file.
#include <cstddef>
#include <cstdint>

#include "engine/formats/TabularEngine.h"
#include "engine/formats/delimited/DelimitedLoading.h"
#include "fuzz/FuzzDataset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::uint8_t kDelimiters[] = {',', ';', '\t'};
    const std::uint8_t delimiter = kDelimiters[data[0] % 3];
    const TabularFormat format = delimiter == '\t' ? TabularFormat::tsv : TabularFormat::csv;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzing::exerciseBuilt([&] {
        return TabularEngine::buildDelimitedDataset(ByteBuffer::copyOf(bytes), std::nullopt, "fuzz.csv", format,
                                                    delimiter, 0);
    });
    return 0;
}
