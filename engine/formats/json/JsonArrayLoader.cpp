// buildJSONArrayDataset: a JSON array of objects is parsed once and rewritten as JSON Lines (each
// object compact, keys sorted, one LF after it) into the buffer the dataset keeps. From then on
// the dataset reads rows exactly as a JSON Lines dataset does.
//
// The first pass (JsonArrayOutline) checks the document's outer structure and finds the
// elements; the second (JsonArrayRewriter) parses each element on its own and writes the rows,
// on several threads for a large array. Memory at the peak is about twice the input.
#include "engine/formats/json/JsonArrayErrors.h"
#include "engine/formats/json/JsonArrayOutline.h"
#include "engine/formats/json/JsonArrayRewriter.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/ColumnTypeConfirmation.h"
#include "engine/formats/json/JsonLoading.h"
#include "engine/core/Utf8.h"

namespace TabularEngine {

DatasetPtr buildJSONArrayDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                                 double startTime, LoadFacts facts) {
    const std::size_t inputSize = data.size();
    std::optional<RewrittenJsonArray> rewritten = rewriteJsonArray(data, outlineJsonArray(data), maximumRowLength());
    if (!rewritten) {
        // Rare: invalid UTF-8. Start again from a repaired copy, never holding more than two.
        std::string repaired = Utf8::repaired(data.view());
        data = ByteBuffer();
        data = ByteBuffer::copyOf(repaired);
        std::string().swap(repaired);
        rewritten = rewriteJsonArray(data, outlineJsonArray(data), maximumRowLength());
        if (!rewritten) throw JsonArrayErrors::invalidJson(simdjson::UTF8_ERROR);
    }
    RewrittenJsonArray& array = *rewritten;
    if (array.data.size() < inputSize / 4 * 3) {
        // Rows written over a roomy input (indented JSON) would keep all of its pages.
        array.data = ByteBuffer::copyOf(array.data.view());
    }

    constexpr std::uint8_t kDelimiter = ',';
    std::vector<ColumnType> types = confirmedColumnTypes(array.data.view(), TabularFormat::json, kDelimiter,
                                                         array.headers, array.rowOffsets, array.rowLengths);
    const double parseDurationMs = (currentTimeSeconds() - startTime) * 1000.0;
    return std::make_shared<const TabularDataset>(
        std::move(array.data), std::move(fileURL), std::move(fileName), TabularFormat::json, kDelimiter,
        std::move(array.headers), std::move(types), std::move(array.rowOffsets), std::move(array.rowLengths),
        parseDurationMs, TabularEngine::rowDecoderFor(TabularFormat::json), std::move(facts));
}

}  // namespace TabularEngine
