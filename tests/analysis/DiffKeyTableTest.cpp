// The diff's key table against a plain reference (a std::map from canonical key to its first and
// last place): which places are their key's first, each key's last row, and look-ups of present
// and absent keys, for CSV (keys cut from the bytes, or unescaped) and JSON Lines (keys decoded),
// whole files and listed rows, filled by one thread or by many in small ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "analysis/diff/DiffKeyTable.h"
#include "engine/core/TextOrder.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/formats/TabularEngine.h"

namespace {
// Keys: mostly new ids, some repeated, empty (keyed by row number), quoted, or spelled in two
// canonically equal forms.
std::vector<std::string> randomKeys(std::size_t count) {
    static const char* const repeated[] = {"k", "caf\xC3\xA9", "cafe\xCC\x81", "a,b", "q\"q", "", "K"};
    std::mt19937_64 random(20261218);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) {
        if (random() % 5 == 0) {
            keys.emplace_back(repeated[random() % std::size(repeated)]);
        } else {
            keys.push_back("id" + std::to_string(random() % (count * 2)));  // about one in five repeats
        }
    }
    return keys;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string jsonField(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
}

DatasetPtr load(const std::vector<std::string>& keys, TabularFormat format) {
    std::string text = format == TabularFormat::csv ? "n,key\n" : "";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += format == TabularFormat::csv ? std::to_string(i) + "," + csvField(keys[i]) + "\n"
                                             : "{\"n\":" + std::to_string(i) + ",\"key\":" + jsonField(keys[i]) + "}\n";
    }
    return TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "t", format);
}

std::ptrdiff_t keyPosition(const TabularDataset& dataset) {
    return std::find(dataset.headers.begin(), dataset.headers.end(), "key") - dataset.headers.begin();
}

struct ReferenceKey {
    std::size_t firstPlace;
    std::int64_t lastRow;
};
}  // namespace

TEST(DiffKeyTable, FirstPlacesLastRowsAndLookUpsMatchAPlainMap) {
    const std::vector<std::string> keys = randomKeys(5000);
    std::vector<std::int64_t> listed;  // a window's rows: out of order, some twice
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i < 3000; ++i) listed.push_back(static_cast<std::int64_t>(random() % keys.size()));

    for (TabularFormat format : {TabularFormat::csv, TabularFormat::jsonl}) {
        const DatasetPtr dataset = load(keys, format);
        ASSERT_EQ(dataset->rowCount(), static_cast<std::int64_t>(keys.size()));
        for (const bool useList : {false, true}) {
            const std::size_t places = useList ? listed.size() : keys.size();
            const auto rowAt = [&](std::size_t place) {
                return useList ? listed[place] : static_cast<std::int64_t>(place);
            };
            std::map<std::string, ReferenceKey> reference;
            for (std::size_t place = 0; place < places; ++place) {
                const std::int64_t row = rowAt(place);
                const std::string& text = keys[static_cast<std::size_t>(row)];
                const std::string key = text.empty() ? "#" + std::to_string(row + 1) : TextOrder::canonicalForm(text);
                const auto [found, added] = reference.try_emplace(key, ReferenceKey{place, row});
                if (!added) found->second.lastRow = row;
            }
            for (const std::size_t grain : {std::size_t{SIZE_MAX}, std::size_t{1}, std::size_t{97}}) {
                SCOPED_TRACE(testing::Message()
                             << "format " << static_cast<int>(format) << ", list " << useList << ", grain " << grain);
                const ParallelRanges::ScopedGrain ranges(grain);
                const DiffKeyTable table(*dataset, keyPosition(*dataset),
                                         useList ? DiffKeyTable::RowList(listed) : DiffKeyTable::RowList());
                ASSERT_EQ(table.placeCount(), places);
                DiffKeyTable::KeyReader reader = table.reader();
                DiffKeyTable::Key key;
                DiffKeyTable::Key scratch;
                std::size_t firstPlaces = 0;
                for (std::size_t place = 0; place < places; ++place) {
                    reader.read(place, key);
                    const ReferenceKey& expected = reference.at(std::string(key.canonical));
                    ASSERT_EQ(table.isFirstPlace(place), expected.firstPlace == place) << "place " << place;
                    ASSERT_EQ(table.find(key, reader, scratch), expected.firstPlace) << "place " << place;
                    if (!table.isFirstPlace(place)) continue;
                    ++firstPlaces;
                    EXPECT_EQ(table.lastRow(place), expected.lastRow) << "place " << place;
                    const std::int64_t row = rowAt(place);
                    const std::string& text = keys[static_cast<std::size_t>(row)];
                    EXPECT_EQ(key.shown, text.empty() ? "#" + std::to_string(row + 1) : text) << "as first read";
                }
                EXPECT_EQ(firstPlaces, reference.size());

                // Keys of no listed row, read from another file as a comparison reads them.
                const DatasetPtr others =
                    load({"id-1", "caf", "k ", "#0", "id" + std::to_string(keys.size() * 3)}, format);
                const DiffKeyTable otherTable(*others, keyPosition(*others));
                DiffKeyTable::KeyReader otherReader = otherTable.reader();
                for (std::size_t place = 0; place < otherTable.placeCount(); ++place) {
                    otherReader.read(place, key);
                    EXPECT_EQ(table.find(key, reader, scratch), DiffKeyTable::kNoPlace) << key.canonical;
                }
            }
        }
    }
}
