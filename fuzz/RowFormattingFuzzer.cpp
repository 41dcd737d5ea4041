// Fuzz target: copying rows as CSV, Markdown and JSON, from delimited text and JSON Lines.
// The first byte picks the format; the CSV form of a delimited row must read back to its cells.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/formats/TabularEngine.h"
#include "engine/formats/delimited/DelimitedLoading.h"
#include "engine/operations/RowFormatting.h"
#include "fuzz/FuzzDataset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool json = data[0] & 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        DatasetPtr dataset = TabularEngine::loadData(ByteBuffer::copyOf(bytes), std::nullopt, "fuzz",
                                                     json ? TabularFormat::jsonl : TabularFormat::csv);
        for (std::int64_t index = -1; index <= dataset->rowCount(); ++index) {
            const std::string csv = formatRowAsCSV(*dataset, index);
            formatRowAsMarkdown(*dataset, index);
            formatRowAsJSON(*dataset, index);
            if (json || index < 0 || index >= dataset->rowCount()) continue;
            const RowCellsPtr cells = dataset->row(index);
            const std::vector<std::string> reread = TabularEngine::parseDelimitedRow(
                csv, 0, static_cast<std::int64_t>(csv.size()), ',', static_cast<std::int64_t>(cells->size()));
            // Rows with a line break inside a field cannot be one line; the rest must read back.
            if (csv.find_first_of("\r\n") == std::string::npos) {
                fuzzing::expect(reread == *cells, "CSV copy does not read back to the row's cells");
            }
        }
    } catch (const std::exception&) {
        // A load error is a valid outcome; only a crash or a mismatch is a finding.
    }
    return 0;
}
