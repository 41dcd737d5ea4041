// ColumnTally: grouping and counting of a column's texts (see the header for the layout).
//
// Per-text work (the number parse) is done once per group on its NFC form and reused for every
// later text that is byte-equal to that form, i.e. already NFC; only a text spelled in another
// form is parsed on its own, as written.
#include "engine/operations/ColumnTally.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/core/NumberRule.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/ColumnTypeInference.h"

namespace {
constexpr std::size_t kInitialGroups = 4096;  // distinct values the table holds before its first growth
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();  // a group's number when it has none

// The number of `text` when it is one and finite, else NaN: infinity and NaN are dropped.
double finiteNumber(std::string_view text) {
    const std::optional<double> number = NumberRule::parse(text);
    return number && std::isfinite(*number) ? *number : kNoNumber;
}
// The first eight bytes of `text` as a big-endian number, zero-padded. When the prefixes of two
// texts differ they order the texts as their bytes do (a text that ends early has the smaller
// prefix unless the other continues with zero bytes, and then the prefixes are equal).
std::uint64_t orderPrefix(std::string_view text) {
    std::uint64_t prefix = 0;
    if (text.size() >= 8) {
        std::memcpy(&prefix, text.data(), 8);
        return std::endian::native == std::endian::little ? __builtin_bswap64(prefix) : prefix;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        prefix |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (56 - 8 * i);
    }
    return prefix;
}

// True when `a` sorts before `b` byte by byte (unsigned), i.e. in text order for NFC forms;
// `aPrefix` and `bPrefix` are their orderPrefix. Equal prefixes are rare outside long shared
// beginnings, so the bytes are seldom read.
bool bytesBefore(std::uint64_t aPrefix, std::string_view a, std::uint64_t bPrefix, std::string_view b) {
    return aPrefix != bPrefix ? aPrefix < bPrefix : a < b;
}
}  // namespace

ColumnTally::ColumnTally(ColumnType type, std::size_t textCount)
    : numeric_(isNumeric(type)), textCount_(textCount), groupOfKey_(std::min(textCount, kInitialGroups)),
      leadingZeros_(type == ColumnType::idLeadingZero) {
    if (numeric_) numbers_.reserve(textCount);
}

void ColumnTally::queue(Pending& pending, std::string_view text, bool inData) {
    if (!inData) text = pending.textCopy.assign(text);
    const std::string_view key = TextOrder::nfcForm(text, pending.keyCopy);  // `text` itself when NFC
    pending.text = text;
    pending.key = key;
    pending.hash = TextIndexTable::hashOf(key);
    pending.inData = inData;
    groupOfKey_.prefetch(pending.hash);
}

void ColumnTally::finish() {
    for (std::size_t i = queued_ > kLookahead ? queued_ - kLookahead : 0; i < queued_; ++i) {
        take(pending_[i % kLookahead]);
    }
    queued_ = 0;
}

void ColumnTally::take(const Pending& pending) {
    ++nonNullCount_;
    const auto newGroup = static_cast<std::uint32_t>(groups_.size());
    std::uint32_t group =
        groupOfKey_.findOrInsert(pending.key, pending.hash, newGroup, [&](std::uint32_t i) { return key(i); });
    if (group == TextIndexTable::kAbsent) group = addGroup(pending);
    ++groups_[group].count;
    if (static_cast<std::size_t>(nonNullCount_) == kSampleTexts) reserveWhenMostlyDistinct();

    // A leading-zero number starts with '0': most texts are ruled out without the call.
    if (!leadingZeros_ && pending.text.front() == '0')
        leadingZeros_ = TabularEngine::isLeadingZeroNumeric(pending.text);
    if (numeric_) {
        const bool textIsKey = pending.key.data() == pending.text.data();
        const double number = textIsKey ? groupNumbers_[group] : finiteNumber(pending.text);
        if (!std::isnan(number)) {
            numbers_.push_back(number);
            numberSum_ += number;
        }
    }
}

std::uint32_t ColumnTally::addGroup(const Pending& pending) {
    // The table already refers to the new index: the key must be readable before the next lookup.
    const auto group = static_cast<std::uint32_t>(groups_.size());
    if (pending.inData && pending.key.data() == pending.text.data() && pending.key.size() > kLongestCopiedKey) {
        externalKeys_.emplace_back(group, pending.key);
        groups_.push_back(Group{keyBytes_.size() | kExternalKey, 0});
    } else {
        keyBytes_.insert(keyBytes_.end(), pending.key.begin(), pending.key.end());
        groups_.push_back(Group{keyBytes_.size(), 0});
    }
    if (pending.key.data() != pending.text.data()) {
        spellings_.emplace_back(group, pending.inData ? pending.text : spellingCopies_.store(pending.text));
    }
    if (numeric_) groupNumbers_.push_back(finiteNumber(pending.key));

    // Only a new group can move the minimum or the maximum, and group keys are all different.
    // They are compared by prefix first: for an all-distinct column this runs for every text.
    // The bytes are read from the text, not from their copy just written byte by byte, which
    // the processor could not hand on to a word load without a stall.
    const std::string_view added = pending.key;
    const std::uint64_t prefix = orderPrefix(added);
    if (group == 0 || bytesBefore(prefix, added, smallestPrefix_, key(smallest_))) {
        smallest_ = group;
        smallestPrefix_ = prefix;
    }
    if (group == 0 || bytesBefore(largestPrefix_, key(largest_), prefix, added)) {
        largest_ = group;
        largestPrefix_ = prefix;
    }
    return group;
}

void ColumnTally::reserveWhenMostlyDistinct() {
    // At least nine in ten new: sizing for one group per text now saves every regrowth copy (and
    // the fresh pages each one faults in). Reserved but untouched pages of the big vectors cost
    // nothing, so a column that repeats later wastes little but address space and table slots.
    if (groups_.size() * 10 < kSampleTexts * 9) return;
    expectMostlyDistinct();
}

void ColumnTally::expectMostlyDistinct() {
    constexpr std::size_t kGuessedKeyBytes = 16;  // per text, before any has been seen
    groupOfKey_.reserve(textCount_);
    groups_.reserve(textCount_);
    const std::size_t averageKey = groups_.empty() ? kGuessedKeyBytes : keyBytes_.size() / groups_.size() + 1;
    keyBytes_.reserve(textCount_ * averageKey);
    if (numeric_) groupNumbers_.reserve(textCount_);
}

std::string_view ColumnTally::key(std::uint32_t group) const {
    const std::uint64_t end = groups_[group].keyEnd;
    if (end & kExternalKey) [[unlikely]] {
        const auto found = std::lower_bound(externalKeys_.begin(), externalKeys_.end(), group,
                                            [](const auto& entry, std::uint32_t g) { return entry.first < g; });
        return found->second;
    }
    const std::uint64_t start = group == 0 ? 0 : groups_[group - 1].keyEnd & ~kExternalKey;
    return {keyBytes_.data() + start, end - start};
}

std::string_view ColumnTally::spelling(std::uint32_t group) const {
    const auto found = std::lower_bound(spellings_.begin(), spellings_.end(), group,
                                        [](const auto& entry, std::uint32_t g) { return entry.first < g; });
    return found != spellings_.end() && found->first == group ? found->second : key(group);
}

std::vector<std::uint32_t> ColumnTally::mostFrequentGroups(std::size_t limit) const {
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        if (count(a) != count(b)) return count(a) > count(b);
        return bytesBefore(orderPrefix(key(a)), key(a), orderPrefix(key(b)), key(b));
    };
    // One pass keeping the best `limit` in order. A group that does not beat the last kept one
    // costs one count comparison, or on equal counts (every group of an all-distinct column) one
    // prefix comparison against the last kept one's prefix, taken once per change.
    std::vector<std::uint32_t> best;
    if (limit == 0) return best;
    best.reserve(limit + 1);
    std::uint64_t lastPrefix = 0;  // orderPrefix of best.back()'s key once best is full
    for (std::uint32_t group = 0; group < groups_.size(); ++group) {
        if (best.size() == limit) {
            const std::uint32_t last = best.back();
            if (count(group) < count(last)) continue;
            if (count(group) == count(last)) {
                const std::string_view text = key(group);
                if (!bytesBefore(orderPrefix(text), text, lastPrefix, key(last))) continue;
            }
        }
        best.insert(std::upper_bound(best.begin(), best.end(), group, before), group);
        if (best.size() > limit) best.pop_back();
        lastPrefix = orderPrefix(key(best.back()));
    }
    return best;
}
