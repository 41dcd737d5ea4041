// Fuzz target: read-only SQL over small datasets. The first byte picks one of a few queries that
// touch every column and value conversion; the rest is a CSV or JSON Lines file.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "analysis/sql/SQLiteQueryEngine.h"
#include "engine/formats/TabularEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 64 * 1024) return 0;  // small datasets: the query work grows with the rows
    static const char* const kQueries[] = {
        "SELECT * FROM data",
        "SELECT typeof(c), count(*) FROM (SELECT * FROM data) AS t, (SELECT 1 AS c) GROUP BY 1",
        "SELECT * FROM data ORDER BY 1 DESC, 2 LIMIT 50",
        "SELECT count(*), min(rowid), max(rowid) FROM data",
        "SELECT * FROM data WHERE rowid % 2 = 0",
        "SELECT a.* FROM data a JOIN data b ON a.rowid = b.rowid LIMIT 20",
        "SELECT group_concat(quote(x)) FROM (SELECT * FROM data LIMIT 20) AS x",
        "PRAGMA table_info(data)",
    };
    const char* query = kQueries[(data[0] >> 1) % (sizeof kQueries / sizeof *kQueries)];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        DatasetPtr dataset = TabularEngine::loadData(ByteBuffer::copyOf(bytes), std::nullopt, "fuzz",
                                                     (data[0] & 1) ? TabularFormat::jsonl : TabularFormat::csv);
        SQLiteQueryEngine().execute(query, *dataset, 100);
    } catch (const std::exception&) {
        // A load or SQL error is a valid outcome; only a crash is a finding.
    }
    return 0;
}
