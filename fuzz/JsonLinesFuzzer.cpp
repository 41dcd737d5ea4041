// Fuzz target: JSON Lines through the builder, row decoding and every reader.
#include <cstddef>
#include <cstdint>

#include "engine/formats/TabularEngine.h"
#include "engine/formats/json/JsonLoading.h"
#include "fuzz/FuzzDataset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzing::exerciseBuilt(
        [&] { return TabularEngine::buildJSONLDataset(ByteBuffer::copyOf(bytes), std::nullopt, "fuzz.jsonl", 0); });
    return 0;
}
