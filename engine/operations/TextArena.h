// TextArena: owned storage for texts that must outlive the buffer they were read into (quoted
// fields, repaired bytes, NFC copies, JSON cells) while a sort or a statistics pass holds views
// of them. Texts are copied into large blocks that never move, so views stay valid as long as
// the arena lives.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "engine/core/TextOrder.h"

class TextArena {
public:
    // A view of a copy of `text` that lives as long as the arena.
    std::string_view store(std::string_view text) {
        if (text.empty()) return {};
        if (text.size() > left_) {
            const std::size_t size = text.size() > kBlockSize / 4 ? text.size() : kBlockSize;
            blocks_.push_back(std::make_unique<char[]>(size));
            cursor_ = blocks_.back().get();
            left_ = size;
        }
        std::memcpy(cursor_, text.data(), text.size());
        const std::string_view stored(cursor_, text.size());
        cursor_ += text.size();
        left_ -= text.size();
        return stored;
    }

    // The NFC form of `text`, living as long as the arena. `inData` says that `text` itself already
    // lives long enough; then an NFC text is returned as it is, without a copy.
    std::string_view storeNFC(std::string_view text, bool inData) {
        const std::string_view form = TextOrder::nfcForm(text, nfcBuffer_);
        return (inData && form.data() == text.data()) ? form : store(form);
    }

private:
    static constexpr std::size_t kBlockSize = 1 << 20;  // bytes per block

    std::vector<std::unique_ptr<char[]>> blocks_;  // every block handed out so far
    char* cursor_ = nullptr;                       // next free byte of the newest block
    std::size_t left_ = 0;                         // free bytes at cursor_
    std::string nfcBuffer_;                        // reused for normalising
};
