// Texts of the load and resource errors that need formatting.
#include "engine/core/TabularEngineError.h"

#include <cstdio>

namespace {
// A byte count as people read file sizes: decimal units, "812 bytes", "45 KB", "3.2 GB".
std::string byteCountText(std::uint64_t bytes) {
    struct Unit {
        double size;
        const char* format;
    };
    static constexpr Unit kUnits[] = {{1e12, "%.1f TB"}, {1e9, "%.1f GB"}, {1e6, "%.0f MB"}, {1e3, "%.0f KB"}};
    char text[32];
    for (const Unit& unit : kUnits) {
        if (static_cast<double>(bytes) >= unit.size) {
            std::snprintf(text, sizeof text, unit.format, static_cast<double>(bytes) / unit.size);
            return text;
        }
    }
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}
}  // namespace

ResourceError ResourceError::fileTooLarge(std::uint64_t sizeBytes) {
    return ResourceError("Not enough memory to load this file (" + byteCountText(sizeBytes) + ").");
}
