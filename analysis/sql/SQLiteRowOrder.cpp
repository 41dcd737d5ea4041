// The packed key holds, from the top: the first term's rank (reversed for DESC), the next
// term's, ..., and the row number in the lowest bits, which keeps ties in row order. Walking rank
// by rank passes over the ranks once per distinct value, hence only for a few of them.
#include "analysis/sql/SQLiteRowOrder.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "engine/operations/RadixSort.h"

namespace {

int bitsFor(std::uint64_t distinct) { return distinct <= 1 ? 0 : static_cast<int>(std::bit_width(distinct - 1)); }

// Up to this many distinct values a single column is walked rank by rank.
constexpr std::uint32_t kMaxRanksToWalk = 64;

}  // namespace

int SQLiteRowOrder::build(const TabularDataset& dataset, const std::vector<SQLiteOrderTerm>& terms,
                          const std::vector<ColumnType>& types, SQLiteCellConverter& converter,
                          const QueryInterrupt* interrupt) {
    const auto rowCount = static_cast<std::uint64_t>(dataset.rowCount());
    rowCount_ = rowCount;
    dataset_ = &dataset;
    terms_ = terms;
    ranks_.clear();
    rows_.clear();
    std::vector<std::uint64_t> distinct;  // per term
    for (const SQLiteOrderTerm& term : terms_) {
        if (term.column < 0) {
            ranks_.push_back(nullptr);
            distinct.push_back(rowCount);
            continue;
        }
        auto ranks = std::make_unique<SQLiteColumnRanks>();
        if (const int status =
                ranks->build(dataset, term.column, types[static_cast<std::size_t>(term.column)], converter, interrupt);
            status != SQLITE_OK) {
            return status;
        }
        distinct.push_back(ranks->distinctCount());
        ranks_.push_back(std::move(ranks));
    }
    // The rank of row `row` under term `t`, reversed for DESC.
    const auto rankAt = [&](std::size_t t, std::uint64_t row) -> std::uint64_t {
        const std::uint64_t rank = ranks_[t] ? ranks_[t]->rankOf(static_cast<std::int64_t>(row)) : row;
        return terms_[t].descending ? distinct[t] - 1 - rank : rank;
    };

    byRank_ = terms_.size() == 1 && ranks_.front() && distinct.front() <= kMaxRanksToWalk;
    if (byRank_) return SQLITE_OK;
    packed_.clear();
    rankEnds_.clear();
    if (terms_.size() == 1 && ranks_.front()) {
        // One column: a counting sort by rank, which keeps rows of equal rank in row order.
        rows_.resize(rowCount);
        std::vector<std::uint64_t> starts(distinct.front() + 1, 0);
        for (std::uint64_t row = 0; row < rowCount; ++row) ++starts[rankAt(0, row) + 1];
        for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
        rankEnds_.assign(starts.begin() + 1, starts.end());
        for (std::uint64_t row = 0; row < rowCount; ++row)
            rows_[starts[rankAt(0, row)]++] = static_cast<std::uint32_t>(row);
        return SQLITE_OK;
    }
    const int rowBits = bitsFor(rowCount);
    int keyBits = rowBits;
    for (std::uint64_t count : distinct) keyBits += bitsFor(count);
    if (keyBits <= 64) {
        // The sorted keys stay: they hold each row's ranks, which the walk then reads in order
        // instead of looking each row up in every term's ranks.
        packed_.resize(rowCount);
        for (std::uint64_t row = 0; row < rowCount; ++row) {
            std::uint64_t key = 0;
            for (std::size_t t = 0; t < terms_.size(); ++t) key = (key << bitsFor(distinct[t])) | rankAt(t, row);
            packed_[row].key = (rowBits ? key << rowBits : key) | row;
        }
        {
            HugeVector<PackedRow> scratch(rowCount);
            parallelRadixSortByKey(std::span<PackedRow>(packed_), std::span<PackedRow>(scratch));
        }
        rowMask_ = rowBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << rowBits) - 1;
        termShifts_.assign(terms_.size(), 0);
        int shift = rowBits;
        for (std::size_t t = terms_.size(); t-- > 0;) {
            termShifts_[t] = shift;
            shift += bitsFor(distinct[t]);
        }
        return SQLITE_OK;
    }
    rows_.resize(rowCount);
    std::iota(rows_.begin(), rows_.end(), 0u);
    std::stable_sort(rows_.begin(), rows_.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t t = 0; t < terms_.size(); ++t) {
            const std::uint64_t rankA = rankAt(t, a);
            const std::uint64_t rankB = rankAt(t, b);
            if (rankA != rankB) return rankA < rankB;
        }
        return false;
    });
    return SQLITE_OK;
}

bool SQLiteRowOrder::begin(Walk& walk) const {
    walk = Walk();
    if (rowCount_ == 0) return false;
    if (!byRank_) {
        walk.next = 0;
        return advance(walk);
    }
    const std::uint32_t ranks = ranks_.front()->distinctCount();
    walk.rank = terms_.front().descending ? ranks - 1 : 0;
    return seekInRanks(walk);
}

bool SQLiteRowOrder::advance(Walk& walk) const {
    if (byRank_) return seekInRanks(walk);
    if (walk.next >= rowCount_) return false;
    const std::size_t at = walk.next++;
    if (!packed_.empty()) {
        walk.row = static_cast<std::int64_t>(packed_[at].key & rowMask_);
        prefetchAhead(at, [&](std::size_t ahead) { return packed_[ahead].key & rowMask_; });
        return true;
    }
    walk.row = rows_[at];
    prefetchAhead(at, [&](std::size_t ahead) { return std::uint64_t{rows_[ahead]}; });
    if (!rankEnds_.empty()) {
        while (at >= rankEnds_[walk.rank]) ++walk.rank;  // the sorted position of the row's rank
    }
    return true;
}

template <typename RowAt>
void SQLiteRowOrder::prefetchAhead(std::size_t at, RowAt&& rowAt) const {
    // A walk in value order reads rows all over the file: ask for the offset of a row some steps
    // ahead, and for the bytes of a nearer one whose offset was asked for before.
    constexpr std::size_t kOffsetAhead = 16;
    constexpr std::size_t kBytesAhead = 8;
    if (at + kOffsetAhead < rowCount_) __builtin_prefetch(&dataset_->rowOffsets[rowAt(at + kOffsetAhead)]);
    if (at + kBytesAhead < rowCount_) {
        const std::uint64_t offset = dataset_->rowOffsets[rowAt(at + kBytesAhead)];
        if (offset < dataset_->data.size()) __builtin_prefetch(dataset_->data.view().data() + offset);
    }
}

bool SQLiteRowOrder::seekInRanks(Walk& walk) const {
    const SQLiteColumnRanks& ranks = *ranks_.front();
    const bool descending = terms_.front().descending;
    while (true) {
        for (std::uint64_t row = walk.next; row < rowCount_; ++row) {
            if (ranks.rankOf(static_cast<std::int64_t>(row)) == walk.rank) {
                walk.row = static_cast<std::int64_t>(row);
                walk.next = row + 1;
                return true;
            }
        }
        if (descending ? walk.rank == 0 : walk.rank + 1 >= ranks.distinctCount()) return false;
        walk.rank = descending ? walk.rank - 1 : walk.rank + 1;
        walk.next = 0;
    }
}

const SQLiteCell* SQLiteRowOrder::valueAt(const Walk& walk, std::int64_t column) const {
    for (std::size_t t = 0; t < terms_.size(); ++t) {
        if (terms_[t].column != column || !ranks_[t]) continue;
        const SQLiteColumnRanks& ranks = *ranks_[t];
        std::uint32_t rank = 0;
        if (byRank_) {
            rank = walk.rank;
        } else if (!packed_.empty() || !rankEnds_.empty()) {
            // The rank as ordered (reversed for DESC), from the walk's key or position.
            const std::uint64_t ordered = packed_.empty()
                                              ? walk.rank
                                              : (packed_[walk.next - 1].key >> termShifts_[t]) &
                                                    ((std::uint64_t{1} << bitsFor(ranks.distinctCount())) - 1);
            rank = static_cast<std::uint32_t>(terms_[t].descending ? ranks.distinctCount() - 1 - ordered : ordered);
        } else {
            rank = ranks.rankOf(walk.row);
        }
        return &ranks.valueOf(walk.row, rank);
    }
    return nullptr;
}
