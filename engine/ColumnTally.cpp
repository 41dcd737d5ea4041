// ColumnTally: grouping and counting of a column's texts (see the header for the layout).
//
// Per-text work (the number parse) is done once per group on its NFC form and reused for every
// later text that is byte-equal to that form, i.e. already NFC; only a text spelled in another
// form is parsed on its own, as written.
#include "engine/ColumnTally.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/NumberRule.h"
#include "engine/TabularEngine.h"

namespace {
constexpr std::size_t kInitialGroups = 4096;  // distinct values the table holds before its first growth
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();  // a group's number when it has none

// The number of `text` when it is one and finite, else NaN: infinity and NaN are dropped.
double finiteNumber(std::string_view text) {
    const std::optional<double> number = NumberRule::parse(text);
    return number && std::isfinite(*number) ? *number : kNoNumber;
}
// True when `a` sorts before `b` byte by byte (unsigned), i.e. in text order for NFC forms. Eight
// bytes at a time and inline: it runs for nearly every value of an all-distinct column (minimum,
// maximum, top values), where a library call per comparison would cost more than the comparison.
bool bytesBefore(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little) {
                x = __builtin_bswap64(x);
                y = __builtin_bswap64(y);
            }
            return x < y;  // big-endian words order like their bytes
        }
    }
    for (; i < n; ++i) {
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}
}  // namespace

ColumnTally::ColumnTally(ColumnType type, std::size_t textCount)
    : numeric_(isNumeric(type)),
      textCount_(textCount),
      groupOfKey_(std::min(textCount, kInitialGroups)),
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
    if (!leadingZeros_ && pending.text.front() == '0') leadingZeros_ = TabularEngine::isLeadingZeroNumeric(pending.text);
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
    keyBytes_.insert(keyBytes_.end(), pending.key.begin(), pending.key.end());
    groups_.push_back(Group{keyBytes_.size(), 0});
    if (pending.key.data() != pending.text.data()) {
        spellings_.emplace_back(group, pending.inData ? pending.text : spellingCopies_.store(pending.text));
    }
    if (numeric_) groupNumbers_.push_back(finiteNumber(pending.key));

    // Only a new group can move the minimum or the maximum, and group keys are all different.
    const std::string_view added = key(group);
    if (group == 0 || bytesBefore(added, key(smallest_))) smallest_ = group;
    if (group == 0 || bytesBefore(key(largest_), added)) largest_ = group;
    return group;
}

void ColumnTally::reserveWhenMostlyDistinct() {
    // At least nine in ten new: sizing for one group per text now saves every regrowth copy (and
    // the fresh pages each one faults in). Reserved but untouched pages of the big vectors cost
    // nothing, so a column that repeats later wastes little but address space and table slots.
    if (groups_.size() * 10 < kSampleTexts * 9) return;
    groupOfKey_.reserve(textCount_);
    groups_.reserve(textCount_);
    const std::size_t averageKey = keyBytes_.size() / groups_.size() + 1;
    keyBytes_.reserve(textCount_ * averageKey);
    if (numeric_) groupNumbers_.reserve(textCount_);
}

std::string_view ColumnTally::key(std::uint32_t group) const {
    const std::uint64_t start = group == 0 ? 0 : groups_[group - 1].keyEnd;
    return {keyBytes_.data() + start, groups_[group].keyEnd - start};
}

std::string_view ColumnTally::spelling(std::uint32_t group) const {
    const auto found = std::lower_bound(spellings_.begin(), spellings_.end(), group,
                                        [](const auto& entry, std::uint32_t g) { return entry.first < g; });
    return found != spellings_.end() && found->first == group ? found->second : key(group);
}

std::vector<std::uint32_t> ColumnTally::mostFrequentGroups(std::size_t limit) const {
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        return count(a) != count(b) ? count(a) > count(b) : bytesBefore(key(a), key(b));
    };
    // One pass keeping the best `limit` in order: a group that does not beat the last kept one
    // costs one comparison, and the usual case rejects it on the count alone.
    std::vector<std::uint32_t> best;
    if (limit == 0) return best;
    best.reserve(limit + 1);
    for (std::uint32_t group = 0; group < groups_.size(); ++group) {
        if (best.size() == limit && !before(group, best.back())) continue;
        best.insert(std::upper_bound(best.begin(), best.end(), group, before), group);
        if (best.size() > limit) best.pop_back();
    }
    return best;
}
