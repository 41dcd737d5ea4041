// firstSortedRowIndices: a bounded heap per range, in the order sortedRowIndices defines.
//
// The order, written out as one comparison: in a numeric column numbers come first, by their
// order-preserving key (direction folded in, NaN last), equal numbers by row; then the cells that
// are not numbers, by the byte order of their NFC forms (reversed when descending), equal ones in
// list order. In a text column every cell is a text, and equal texts follow their rows. Because
// each position is in the list once, this is a total order: the survivors of every range, sorted
// by it, start with exactly the rows a full sort puts first.
#include "engine/operations/FirstSortedRows.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NumberRule.h"
#include "engine/core/TextOrder.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/ColumnTextScanner.h"
#include "engine/operations/NumberSortKey.h"
#include "engine/operations/RowSorting.h"

namespace {

// Below this share of the list a heap beats sorting everything.
constexpr std::size_t kListsPerCount = 16;

// A kept entry owns its NFC text; a probe (the entry being read) only views it.
template <typename Text>
struct EntryOf {
    bool isText = false;
    std::uint64_t numberKey = 0;  // numbers only
    Text text;                    // NFC form, texts only
    std::uint32_t position = 0;   // in the list
    std::int64_t row = 0;
};
using Entry = EntryOf<std::string>;
using Probe = EntryOf<std::string_view>;

class EntryOrder {
public:
    EntryOrder(bool ascending, bool numericColumn) : ascending_(ascending), numericColumn_(numericColumn) {}

    template <typename X, typename Y>
    bool operator()(const X& x, const Y& y) const {
        if (x.isText != y.isText) return !x.isText;
        if (!x.isText) {
            if (x.numberKey != y.numberKey) return x.numberKey < y.numberKey;
            return x.row != y.row ? x.row < y.row : x.position < y.position;
        }
        const std::string_view xText = x.text;
        const std::string_view yText = y.text;
        if (xText != yText) return ascending_ ? xText < yText : yText < xText;
        if (!numericColumn_ && x.row != y.row) return x.row < y.row;
        return x.position < y.position;
    }

private:
    bool ascending_;
    bool numericColumn_;
};

// The best `count` entries of one range: a max-heap whose top is the worst kept. An entry that
// replaces the top reuses its string, so a long scan allocates only while the heap fills.
class BestEntries {
public:
    BestEntries(std::size_t count, const EntryOrder& order) : count_(count), order_(order) { kept_.reserve(count); }

    void offer(const Probe& probe) {
        if (kept_.size() < count_) {
            kept_.emplace_back();
            copy(probe, kept_.back());
            std::push_heap(kept_.begin(), kept_.end(), order_);
        } else if (order_(probe, kept_.front())) {
            std::pop_heap(kept_.begin(), kept_.end(), order_);
            copy(probe, kept_.back());
            std::push_heap(kept_.begin(), kept_.end(), order_);
        }
    }

    std::vector<Entry>& kept() { return kept_; }

private:
    static void copy(const Probe& probe, Entry& entry) {
        entry.isText = probe.isText;
        entry.numberKey = probe.numberKey;
        entry.text.assign(probe.text);
        entry.position = probe.position;
        entry.row = probe.row;
    }

    std::size_t count_;
    EntryOrder order_;
    std::vector<Entry> kept_;
};

}  // namespace

RowIndices firstSortedRowIndices(const TabularDataset& dataset, std::span<const std::int64_t> from, std::int64_t column,
                                 bool ascending, std::size_t count) {
    count = std::min(count, from.size());
    if (count == 0) return {};
    if (column < 0 || column >= dataset.columnCount() || from.size() > UINT32_MAX ||
        count > from.size() / kListsPerCount) {
        RowIndices all = sortedRowIndices(dataset, from, column, ascending);
        all.resize(count);
        return all;
    }
    const auto at = static_cast<std::size_t>(column);
    const bool numeric = at < dataset.columnTypes.size() && isNumeric(dataset.columnTypes[at]);
    const EntryOrder order(ascending, numeric);

    std::vector<std::vector<Entry>> survivors =
        ParallelRanges::map<std::vector<Entry>>(from.size(), [&](std::size_t begin, std::size_t end) {
            BestEntries best(count, order);
            Probe probe;
            std::string buffer;
            auto position = static_cast<std::uint32_t>(begin);
            forEachColumnText(dataset, column, from.subspan(begin, end - begin), [&](std::string_view text, bool) {
                probe.position = position;
                probe.row = from[position++];
                const std::optional<double> number = numeric ? NumberRule::parse(text) : std::nullopt;
                probe.isText = !number;
                if (number) {
                    probe.numberKey = numberSortKey(*number, ascending, UINT64_MAX);
                } else {
                    probe.text = TextOrder::nfcForm(text, buffer);
                }
                best.offer(probe);
            });
            return std::move(best.kept());
        });

    std::vector<Entry> all;
    for (std::vector<Entry>& range : survivors) std::move(range.begin(), range.end(), std::back_inserter(all));
    std::sort(all.begin(), all.end(), order);
    RowIndices rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) rows.push_back(all[i].row);
    return rows;
}
