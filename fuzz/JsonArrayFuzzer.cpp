// Fuzz target: a JSON array of objects through the outline, the rewrite and row decoding.
#include <cstddef>
#include <cstdint>

#include "engine/formats/TabularEngine.h"
#include "engine/formats/json/JsonLoading.h"
#include "fuzz/FuzzDataset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzing::exerciseBuilt(
        [&] { return TabularEngine::buildJSONArrayDataset(ByteBuffer::copyOf(bytes), std::nullopt, "fuzz.json", 0); });
    return 0;
}
