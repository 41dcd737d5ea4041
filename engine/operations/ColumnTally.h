// ColumnTally: the counting pass of the column statistics. It takes a column's texts in cell
// order and keeps what the profile needs of them: the count of non-empty texts; the groups of
// text-order-equal values (equal NFC forms) with their counts and first spellings; the smallest
// and largest value; for a numeric column the finite numbers in cell order and their sum; and
// the leading-zero flag.
//
// It is built for columns where nearly every value is new (ids), which the main window profiles
// after every load: a group is 16 bytes, the groups' NFC forms are packed into one byte array,
// the storage is sized for every text as soon as the first few thousand look mostly distinct,
// and each text's table slot is prefetched a few texts before its lookup, so that the cache
// misses of consecutive lookups overlap instead of following one another.
//
//     ColumnTally tally(ColumnType::string, indices.size());
//     forEachColumnText(dataset, column, indices, [&](std::string_view text, bool inData) { tally.add(text, inData); });
//     tally.finish();
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ColumnType.h"
#include "engine/core/HugePageAllocator.h"
#include "engine/operations/TextArena.h"
#include "engine/operations/TextIndexTable.h"

class ColumnTally {
public:
    // For a column of `type` with at most `textCount` texts to come.
    ColumnTally(ColumnType type, std::size_t textCount);

    // Sizes the storage for one group per text to come, for a caller that knows values rarely repeat.
    void expectMostlyDistinct();

    // Takes `text` into account; `inData` says it lives as long as the dataset (see
    // forEachColumnText). The work happens a few calls later; call finish() after the last text.
    void add(std::string_view text, bool inData) {
        if (text.empty()) return;  // an empty text is a null cell and counts nowhere
        Pending& pending = pending_[queued_ % kLookahead];
        if (queued_ >= kLookahead) take(pending);  // the oldest queued text lives in the slot to reuse
        queue(pending, text, inData);
        ++queued_;
    }

    // Takes the texts still queued into account. The results below are valid after this.
    void finish();

    std::int64_t nonNullCount() const { return nonNullCount_; }
    std::size_t groupCount() const { return groups_.size(); }
    std::int64_t count(std::uint32_t group) const { return groups_[group].count; }
    // The NFC form `group` is keyed by.
    std::string_view key(std::uint32_t group) const;
    // The first text of `group` as written: later, canonically equal spellings never replace it.
    std::string_view spelling(std::uint32_t group) const;
    // The groups with the smallest and the largest NFC form; groupCount() must not be 0.
    std::uint32_t smallestGroup() const { return smallest_; }
    std::uint32_t largestGroup() const { return largest_; }
    // At most `limit` groups, by count descending, equal counts by NFC form ascending.
    std::vector<std::uint32_t> mostFrequentGroups(std::size_t limit) const;

    // The finite numbers of a numeric column's texts in cell order; empty for other types.
    HugeVector<double>& numbers() { return numbers_; }
    double numberSum() const { return numberSum_; }  // summed in cell order
    // Some text is a leading-zero number, or the column's type is idLeadingZero.
    bool hasLeadingZeros() const { return leadingZeros_; }

private:
    static constexpr std::size_t kLookahead = 16;       // texts between a slot's prefetch and its lookup
    static constexpr std::size_t kSampleTexts = 65536;  // texts looked at before sizing for distinct values

    // A text waiting for its lookup. Texts that would not outlive the add() call are copied into
    // the entry's own buffers, which keep their capacity from one use to the next.
    struct Pending {
        std::string_view text;  // the text as written
        std::string_view key;   // its NFC form: `text` itself when that is NFC
        std::uint64_t hash;     // TextIndexTable::hashOf(key)
        bool inData;            // `text` lives as long as the dataset
        std::string textCopy;   // holds `text` when it does not live in the data
        std::string keyCopy;    // holds `key` when it differs from `text`
    };

    // One group of equal values. Its NFC form runs in keyBytes_ from the previous group's keyEnd
    // (0 for the first group) to its own: forms are stored in group order, so the start needs no
    // field, and the record stays at 16 bytes. A long form that lives in the data is not copied:
    // its keyEnd carries kExternalKey and the form is in externalKeys_.
    struct Group {
        std::uint64_t keyEnd;  // end of the NFC form in keyBytes_, with kExternalKey for a form kept apart
        std::int64_t count;    // texts in the group
    };
    static constexpr std::uint64_t kExternalKey = std::uint64_t{1} << 63;
    // Forms longer than this that live in the data are referred to, not copied: a cell of
    // gigabytes then costs no second copy of itself.
    static constexpr std::size_t kLongestCopiedKey = 4096;

    void queue(Pending& pending, std::string_view text, bool inData);
    // Counts one text: finds or makes its group, then its number and leading-zero test.
    void take(const Pending& pending);
    // Makes a group for the text, which no group holds yet; returns its index.
    std::uint32_t addGroup(const Pending& pending);
    // Sizes the storage for one group per remaining text when the sample says values rarely repeat.
    void reserveWhenMostlyDistinct();

    const bool numeric_;                       // integer or double: numbers are collected
    const std::size_t textCount_;              // texts to come at most
    std::array<Pending, kLookahead> pending_;  // ring of queued texts, oldest at queued_ % kLookahead
    std::size_t queued_ = 0;                   // texts ever queued
    TextIndexTable groupOfKey_;                // NFC form → group index
    HugeVector<Group> groups_;                 // in order of first appearance
    HugeVector<char> keyBytes_;                // the groups' NFC forms, back to back
    HugeVector<double> groupNumbers_;          // numeric columns: each group's finite number, or NaN
    std::vector<std::pair<std::uint32_t, std::string_view>>
        spellings_;  // (group, first text) where that is not the NFC form
    std::vector<std::pair<std::uint32_t, std::string_view>>
        externalKeys_;                  // (group, NFC form in the data) for the forms not copied
    TextArena spellingCopies_;          // those first texts that do not live in the data
    std::uint32_t smallest_ = 0;        // group with the smallest NFC form
    std::uint32_t largest_ = 0;         // group with the largest NFC form
    std::uint64_t smallestPrefix_ = 0;  // the first eight bytes of those forms, for quick comparisons
    std::uint64_t largestPrefix_ = 0;
    std::int64_t nonNullCount_ = 0;  // texts taken into account
    HugeVector<double> numbers_;     // finite numbers in cell order
    double numberSum_ = 0;           // their sum in cell order
    bool leadingZeros_;              // the leading-zero flag so far
};
