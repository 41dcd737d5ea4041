// Construction of the header-less dataset the loaders never produce.
#include "analysis/AnalysisFixtures.h"

#include "engine/formats/ColumnTypeInference.h"

// Splits the bytes at each LF into row offsets and lengths that leave the LF out, then builds the
// dataset with no headers and no column types. "1,2\n3" gives offsets 0 and 4 with lengths 3 and
// 1; an empty line in between becomes a row of length 0, and a final LF adds no row.
DatasetPtr headerlessDataset(std::string_view bytes) {
    RowOffsets offsets;
    RowLengths lengths;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // A last row without LF ends with the bytes; start then lands past the size and ends the
        // loop.
        if (end == std::string_view::npos) end = bytes.size();
        offsets.push_back(start);
        lengths.push_back(static_cast<std::uint32_t>(end - start));
        start = end + 1;
    }
    return std::make_shared<const TabularDataset>(ByteBuffer::copyOf(bytes), std::nullopt, "rows.csv",
                                                  TabularFormat::csv, ',', std::vector<std::string>{},
                                                  std::vector<ColumnType>{}, std::move(offsets), std::move(lengths),
                                                  0.0, TabularEngine::rowDecoderFor(TabularFormat::csv));
}

DatasetPtr withSampledTypes(const DatasetPtr& dataset) {
    std::vector<ColumnType> types =
        TabularEngine::inferColumnTypes(dataset->data.view(), dataset->format, dataset->delimiter, dataset->headers,
                                        dataset->rowOffsets, dataset->rowLengths);
    // The source is const and shared, so a new dataset is built from copies; the row offsets still
    // fit because the bytes are copied unchanged.
    return std::make_shared<const TabularDataset>(
        ByteBuffer::copyOf(dataset->data.view()), dataset->fileURL, dataset->fileName, dataset->format,
        dataset->delimiter, dataset->headers, std::move(types), RowOffsets(dataset->rowOffsets),
        RowLengths(dataset->rowLengths), 0.0, TabularEngine::rowDecoderFor(dataset->format));
}
