// JsonHeaderCollector: the headers of a JSON dataset, built as the union of object keys in
// first-seen order, where each object contributes its keys in ascending code-point order.
//
//     JsonHeaderCollector collector;
//     collector.addSortedKeys(keysOfFirstObject);   // already sorted, no repeats
//     std::vector<std::string> headers = std::move(collector).headers();
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class JsonHeaderCollector {
public:
    // Appends the keys not seen before. `keys` must be in ascending order without repeats. Objects
    // of one file mostly share one key list, so a list equal to the previous one costs no lookups.
    template <class Keys>
    void addSortedKeys(const Keys& keys) {
        if (keys.size() == previous_.size() && std::equal(keys.begin(), keys.end(), previous_.begin())) return;
        previous_.assign(keys.begin(), keys.end());
        for (const auto& key : keys) {
            if (seen_.insert(std::string(key)).second) headers_.emplace_back(key);
        }
    }

    bool empty() const { return headers_.empty(); }
    std::vector<std::string> headers() && { return std::move(headers_); }

private:
    std::vector<std::string> headers_;      // distinct keys in first-seen order
    std::unordered_set<std::string> seen_;  // the same keys, for lookup
    std::vector<std::string> previous_;     // the key list of the last object added
};
