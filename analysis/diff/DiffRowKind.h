// DiffRowKind: what happened to one key between the baseline (left) and the comparison (right).
#pragma once

#include <string_view>

enum class DiffRowKind {
    added,     // the key exists only on the right
    removed,   // the key exists only on the left
    modified,  // the key exists on both sides and at least one compared cell differs
};

// "added", "removed" or "modified".
constexpr std::string_view rawValue(DiffRowKind kind) {
    switch (kind) {
        case DiffRowKind::added: return "added";
        case DiffRowKind::removed: return "removed";
        case DiffRowKind::modified: return "modified";
    }
    return "";
}
