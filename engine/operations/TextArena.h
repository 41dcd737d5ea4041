// TextArena: owned storage for texts that must outlive the buffer they were read into (quoted
// fields, repaired bytes, NFC copies, JSON cells) while a sort or a statistics pass holds views
// of them. Texts are copied into blocks of a monotonic buffer resource, which never move and are
// released together, so views stay valid as long as the arena lives.
#pragma once

#include <cstring>
#include <memory_resource>
#include <string>
#include <string_view>

#include "engine/core/TextOrder.h"

class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // A view of a copy of `text` that lives as long as the arena.
    std::string_view store(std::string_view text) {
        if (text.empty()) return {};
        auto* copy = static_cast<char*>(blocks_.allocate(text.size(), 1));  // not zeroed: every byte is written
        std::memcpy(copy, text.data(), text.size());
        return {copy, text.size()};
    }

    // The NFC form of `text`, living as long as the arena. `inData` says that `text` itself already
    // lives long enough; then an NFC text is returned as it is, without a copy.
    std::string_view storeNFC(std::string_view text, bool inData) {
        const std::string_view form = TextOrder::nfcForm(text, nfcBuffer_);
        return (inData && form.data() == text.data()) ? form : store(form);
    }

private:
    static constexpr std::size_t kFirstBlockSize = 1 << 20;  // bytes; later blocks grow geometrically

    std::pmr::monotonic_buffer_resource blocks_{kFirstBlockSize};
    std::string nfcBuffer_;  // reused for normalising
};
