// Utf8Validation: whether a whole buffer is valid UTF-8, checked with simdjson's vectorised
// validator on every core (the pieces start at character boundaries), or piece by piece while the
// buffer is still being written.
#pragma once

#include <cstddef>
#include <string_view>

namespace Utf8Validation {
bool isValid(std::string_view bytes);

// Validates a buffer while it grows: each call takes the bytes that have arrived since the last,
// up to a character boundary; finish() takes the rest. The verdict is isValid's for the whole.
class Following {
public:
    // `available`: the buffer's first bytes, more of them from call to call.
    void take(std::string_view available);
    // Whether the complete buffer `whole` is valid UTF-8.
    bool finish(std::string_view whole);
    std::size_t validatedUpTo() const { return validated_; }

private:
    std::size_t validated_ = 0;
    bool valid_ = true;
};
}  // namespace Utf8Validation
