// JsonWrappedArray: a JSON document whose top level is one object holding the records as an
// array of objects under a key (`{"3166-1": [{...}, ...]}`, as many data portals publish). One
// pass over the top-level object finds every member whose value is an array starting with an
// object; for JSON Lines, whose first object ends on its first line, the pass stops there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct WrappedArray {
    std::string key;      // the member's key as written (escapes kept)
    std::uint64_t start;  // offset of the '['
    std::uint64_t end;    // offset just past the ']'
};

namespace JsonWrappedArray {

// The arrays of objects of `bytes` when it is a single top-level object (after an optional
// byte-order mark) with at least one; nothing otherwise (JSON Lines, an array, invalid JSON).
std::optional<std::vector<WrappedArray>> find(std::string_view bytes);

// The array under `key`, or the largest when `key` is empty; nothing when no array has that key.
std::optional<WrappedArray> choose(const std::vector<WrappedArray>& arrays, const std::string& key);

}  // namespace JsonWrappedArray
