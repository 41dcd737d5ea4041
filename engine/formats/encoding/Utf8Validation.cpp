// Utf8Validation: pieces of at least 4 MiB, one per engine thread, cut before a byte that starts a
// character, so that each piece is valid on its own exactly when the whole is.
#include "engine/formats/encoding/Utf8Validation.h"

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/core/parallel/EngineThreads.h"
#include "engine/core/parallel/ParallelRanges.h"

namespace {
constexpr std::size_t kMinPiece = std::size_t{4} << 20;

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
}  // namespace

namespace Utf8Validation {

bool isValid(std::string_view bytes) {
    const std::size_t cores = EngineThreads::count();
    const std::size_t pieces = std::min(cores, std::max<std::size_t>(1, bytes.size() / kMinPiece));
    if (pieces <= 1) return simdjson::validate_utf8(bytes.data(), bytes.size());

    std::vector<std::size_t> starts(pieces + 1, bytes.size());
    starts[0] = 0;
    for (std::size_t piece = 1; piece < pieces; ++piece) {
        std::size_t at = bytes.size() / pieces * piece;
        // A character is at most 4 bytes: past 3 continuation bytes the text is invalid anyway,
        // and the piece before sees that.
        for (int step = 0; step < 3 && at < bytes.size() && isContinuation(bytes[at]); ++step) ++at;
        starts[piece] = at;
    }
    std::atomic<bool> valid{true};
    ParallelRanges::forEachIndex(pieces, [&](std::size_t piece) {
        const std::string_view part = bytes.substr(starts[piece], starts[piece + 1] - starts[piece]);
        if (!simdjson::validate_utf8(part.data(), part.size())) valid.store(false, std::memory_order_relaxed);
    });
    return valid.load();
}

void Following::take(std::string_view available) {
    // The piece ends before the byte that starts one of the last four's characters: the piece
    // after it starts where isValid's pieces start, so both give the same verdict.
    if (!valid_ || available.size() < validated_ + 4) return;
    std::size_t end = available.size() - 4;
    for (int step = 0; step < 3 && isContinuation(available[end]); ++step) ++end;
    if (end <= validated_) return;
    valid_ = simdjson::validate_utf8(available.data() + validated_, end - validated_);
    validated_ = end;
}

bool Following::finish(std::string_view whole) {
    if (valid_ && whole.size() > validated_) {
        valid_ = simdjson::validate_utf8(whole.data() + validated_, whole.size() - validated_);
        validated_ = whole.size();
    }
    return valid_;
}

}  // namespace Utf8Validation
