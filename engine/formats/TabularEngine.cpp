// The load entry: read a file once into a huge-page buffer, detect its format, build the dataset.
#include "engine/formats/TabularEngine.h"
#include "engine/formats/ColumnTypeConfirmation.h"
#include "engine/formats/delimited/DelimitedLoading.h"
#include "engine/formats/json/JsonLoading.h"

#include <atomic>
#include <chrono>
#include <limits>

#include "engine/core/DelimitedDialect.h"
#include "engine/formats/LoadPipeline.h"
#include "engine/formats/FormatDetection.h"
#include "engine/formats/IndexedDatasetBuilders.h"
#include "engine/core/TabularEngineError.h"

namespace {
// 48 MB of column bookkeeping at most, within the load's 64 MiB beside the file and its index.
constexpr std::uint64_t kMaxColumns = 1'000'000;

// Starts at the largest value a 32-bit length can hold, because the index stores each row's length
// as std::uint32_t and a longer row could not be recorded.
std::atomic<std::uint64_t> maximumRowLengthValue{std::numeric_limits<std::uint32_t>::max()};

// Takes ownership of the bytes and hands them on to the one builder that fits the format. Only csv
// needs a look at the content first, since tsv has a fixed delimiter and the JSON builders take
// none.
DatasetPtr buildByFormat(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                         TabularFormat format, double startTime) {
    using namespace TabularEngine;
    if (data.empty()) throw TabularEngineError::emptyFile();
    switch (format) {
        case TabularFormat::tsv:
            return buildDelimitedDataset(std::move(data), std::move(fileURL), std::move(fileName), format,
                                         FormatDetection::kTab, startTime);
        case TabularFormat::jsonl:
            return buildJSONLDataset(std::move(data), std::move(fileURL), std::move(fileName), startTime);
        case TabularFormat::json:
            return buildJSONArrayDataset(std::move(data), std::move(fileURL), std::move(fileName), startTime);
        case TabularFormat::csv: {
            // Sniffed in a statement of its own: inside the call below, the order of evaluating
            // arguments is unspecified, and the buffer could be moved from before its view is
            // read.
            const std::uint8_t delimiter = FormatDetection::sniffCSVDelimiter(data.view());
            return buildDelimitedDataset(std::move(data), std::move(fileURL), std::move(fileName), format, delimiter,
                                         startTime);
        }
    }
    // Every enumerator returns above, so only a value outside the enumeration gets here.
    throw TabularEngineError::emptyFile();
}

}  // namespace

namespace TabularEngine {

// The steady clock's epoch is arbitrary, so only the difference of two results means anything;
// changes to the system's wall clock do not disturb it.
double currentTimeSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Relaxed order is enough, as the limit stands alone and no other data is published through it.
std::uint64_t maximumRowLength() { return maximumRowLengthValue.load(std::memory_order_relaxed); }

// The limit is shared by the whole process: delimited builds on other threads that start
// afterwards see it too, until it is set back.
void setMaximumRowLengthForTesting(std::uint64_t length) {
    maximumRowLengthValue.store(length, std::memory_order_relaxed);
}

DatasetPtr loadFile(const std::string& path) { return loadFile(path, LoadOptions{}); }

DatasetPtr loadFile(const std::string& path, const LoadOptions& options) {
    return loadFile(path, options, LoadObserver{});
}

DatasetPtr loadFile(const std::string& path, const LoadOptions& options, const LoadObserver& observer) {
    return reportingMemoryShortage("load this file", [&] { return LoadPipeline::load(path, options, observer); });
}

KeptLoad loadFileKeepingSource(const std::string& path, const LoadOptions& options, const LoadObserver& observer,
                               const KeptSourcePtr& earlier) {
    return reportingMemoryShortage("load this file", [&] {
        // Carries data both ways: `earlier` goes in, and `kept` is taken out only after the load
        // has returned. When the load throws, no KeptLoad is made.
        LoadPipeline::Keeping keeping;
        keeping.earlier = earlier;
        DatasetPtr dataset = LoadPipeline::load(path, options, observer, &keeping);
        return KeptLoad{std::move(dataset), std::move(keeping.kept)};
    });
}

DatasetPtr loadData(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName, TabularFormat format) {
    return reportingMemoryShortage("load this file", [&] {
        // The clock starts with the bytes already in memory, so the reported duration covers
        // sniffing, indexing and type confirmation, but not the reading of a file.
        const double startTime = currentTimeSeconds();
        return buildByFormat(std::move(data), std::move(fileURL), std::move(fileName), format, startTime);
    });
}

namespace {
RowCells decodeDelimitedRow(const TabularDataset& dataset, std::uint64_t start, std::uint64_t end) {
    return parseDelimitedRow(dataset.data.view(), static_cast<std::int64_t>(start), static_cast<std::int64_t>(end),
                             dataset.delimiter, dataset.columnCount());
}

// Serves both JSON formats, and needs the dataset's headers where the delimited decoder needs a
// delimiter and a column count.
RowCells decodeJsonRow(const TabularDataset& dataset, std::uint64_t start, std::uint64_t end) {
    return parseJSONLRow(dataset.data.view(), static_cast<std::int64_t>(start), static_cast<std::int64_t>(end),
                         dataset.headers);
}
}  // namespace

// The decoders are plain functions without state: the dataset they read is passed at each call, so
// one pointer serves every dataset of the format.
RowDecoder rowDecoderFor(TabularFormat format) {
    switch (format) {
        case TabularFormat::csv:
        case TabularFormat::tsv: return &decodeDelimitedRow;
        case TabularFormat::jsonl:
        case TabularFormat::json: return &decodeJsonRow;
    }
    return &decodeDelimitedRow;
}

DatasetPtr buildDelimitedDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                                 TabularFormat format, std::uint8_t delimiter, double startTime) {
    // The index holds byte offsets and lengths rather than pointers, so it stays valid when the
    // buffer is moved in the next statement.
    RowIndex index = indexDelimitedRows(data.view(), delimiter, maximumRowLength());
    return datasetFromDelimitedIndex(std::move(data), std::move(index), std::move(fileURL), std::move(fileName), format,
                                     delimiter, startTime);
}

}  // namespace TabularEngine

std::vector<std::string> delimitedHeaders(std::string_view data, const RowIndex& index, std::uint8_t delimiter) {
    using namespace TabularEngine;
    // A header of zero length is reported as an empty file too, even if rows follow it.
    if (!index.header || index.header->first >= index.header->second) throw TabularEngineError::emptyFile();
    // Every column costs its name, its type and its evidence during inference, some 48 bytes:
    // the count is checked before any of that is built, so that a freak line of millions of fields
    // fails at once instead of taking gigabytes first.
    std::uint64_t columns = 0;
    // The callback yields false for every field so that the walk reaches the header's end; the
    // comma expression counts on the way. "a,b,c" gives 3.
    DelimitedDialect::forEachField(data.data(), index.header->first, index.header->second, static_cast<char>(delimiter),
                                   DelimitedDialect::PaddedSearch{},
                                   [&](const DelimitedDialect::RawField&) { return ++columns, false; });
    // Exactly kMaxColumns columns still pass; one more throws.
    if (columns > kMaxColumns) throw ResourceError::tooManyColumns(columns, kMaxColumns);
    // The expected column count is 0 here because the header is what defines it;
    // decodeDelimitedRow passes the dataset's own count.
    return parseDelimitedRow(data, static_cast<std::int64_t>(index.header->first),
                             static_cast<std::int64_t>(index.header->second), delimiter, 0);
}

// Turns an index into a finished dataset in three steps: headers, column types, construction. The
// types come from the caller, from a pass that also records row shapes, or from a pass for types
// alone.
DatasetPtr datasetFromDelimitedIndex(ByteBuffer data, RowIndex index, std::optional<std::string> fileURL,
                                     std::string fileName, TabularFormat format, std::uint8_t delimiter,
                                     double startTime, LoadFacts facts, bool headerIsData,
                                     std::optional<std::vector<ColumnType>> confirmedTypes) {
    using namespace TabularEngine;
    // Parsed even when the first line is data, since its field count sets the number of columns.
    std::vector<std::string> headers = delimitedHeaders(data.view(), index, delimiter);
    if (headerIsData) {
        // The first line is a row like the others; columns are named by their position.
        for (std::size_t column = 0; column < headers.size(); ++column)
            headers[column] = "Column " + std::to_string(column + 1);
        // Offsets and lengths are parallel arrays, so both get the new first entry. A first line
        // at 0 of 5 bytes, with the next row at 6, makes the offsets begin 0, 6. This comes before
        // type confirmation, so that the line's values are examined as well.
        index.rowOffsets.insert(index.rowOffsets.begin(), index.header->first);
        index.rowLengths.insert(index.rowLengths.begin(),
                                static_cast<std::uint32_t>(index.header->second - index.header->first));
    }
    std::vector<ColumnType> types;
    // Types belong to columns by position, so a list of another size is dropped and the rows are
    // read instead.
    if (confirmedTypes && !headerIsData && confirmedTypes->size() == headers.size()) {
        types = std::move(*confirmedTypes);
    } else if (!headerIsData && !facts.irregularRows) {
        // Nobody has read the rows yet: the pass that confirms the types finds their shapes too.
        ConfirmedDelimitedRows rows =
            confirmDelimitedRows(data.view(), delimiter, headers, index.rowOffsets, index.rowLengths);
        types = std::move(rows.types);
        // Asked before the next statement moves the shapes' rows away. DelimitedColumnLocator can
        // use this count to find later columns from the row's end: with 10 uniform fields, column
        // 7 has 2 fields after it.
        facts.uniformFieldCount = rows.shapes.uniformPlainFieldCount(headers.size());
        facts.irregularRows = std::move(rows.shapes.rows);
    } else {
        // Taken when the first line is data, or when row shapes came with `facts` but no usable
        // types did; `facts` then goes into the dataset as it was passed.
        types = confirmedColumnTypes(data.view(), format, delimiter, headers, index.rowOffsets, index.rowLengths);
    }
    const double parseDurationMs = (currentTimeSeconds() - startTime) * 1000.0;
    // The buffer is given up only here, because every step above reads it through data.view(). The
    // dataset is const from its creation, so holders of the pointer share it without changing it.
    return std::make_shared<const TabularDataset>(std::move(data), std::move(fileURL), std::move(fileName), format,
                                                  delimiter, std::move(headers), std::move(types),
                                                  std::move(index.rowOffsets), std::move(index.rowLengths),
                                                  parseDurationMs, rowDecoderFor(format), std::move(facts));
}
