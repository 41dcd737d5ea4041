// JsonByteOps: copies and comparisons of the short byte runs JSON is made of (keys, short
// strings, numbers). A libc call per run of a dozen bytes costs more than the bytes themselves;
// runs up to 16 bytes are moved with two overlapping loads instead, touching no byte outside
// the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace JsonByteOps {

namespace detail {
template <class Word>
inline Word load(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);  // compiles to one unaligned load
    return word;
}
template <class Word>
inline void store(char* at, Word word) {
    std::memcpy(at, &word, sizeof word);
}
}  // namespace detail

// Copies `count` bytes; the ranges must not overlap.
inline void copy(char* to, const char* from, std::size_t count) {
    using detail::load;
    using detail::store;
    if (count >= 8) {
        if (count > 16) {
            std::memcpy(to, from, count);
            return;
        }
        const auto head = load<std::uint64_t>(from);
        const auto tail = load<std::uint64_t>(from + count - 8);
        store(to, head);
        store(to + count - 8, tail);
    } else if (count >= 4) {
        const auto head = load<std::uint32_t>(from);
        const auto tail = load<std::uint32_t>(from + count - 4);
        store(to, head);
        store(to + count - 4, tail);
    } else {
        for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
    }
}

// True when the `count` bytes at `a` and `b` are the same.
inline bool equal(const char* a, const char* b, std::size_t count) {
    using detail::load;
    if (count >= 8) {
        if (count > 16) return std::memcmp(a, b, count) == 0;
        return load<std::uint64_t>(a) == load<std::uint64_t>(b) &&
               load<std::uint64_t>(a + count - 8) == load<std::uint64_t>(b + count - 8);
    }
    if (count >= 4) {
        return load<std::uint32_t>(a) == load<std::uint32_t>(b) &&
               load<std::uint32_t>(a + count - 4) == load<std::uint32_t>(b + count - 4);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace JsonByteOps
