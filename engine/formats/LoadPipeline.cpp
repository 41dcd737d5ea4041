// LoadPipeline. The common file (UTF-8, detected layout, no options) costs one read (or one
// decompression) with the row scan following behind, plus a validation of its UTF-8 and one pass
// over its rows that counts their fields and confirms the column types, both on every core.
// Everything else (another encoding, leading lines, quotes read as plain bytes, a wrapping JSON
// object) drops that index and indexes the prepared bytes again: those files pay for what they
// need, the common one does not.
//
// A load asked to keep its source holds the bytes as read in a shared buffer and works on a
// read-only view of them. When they are to be kept only while that is free, a step that rewrites
// or replaces them gives them up first (unless they are a file's mapping, which is no memory of
// the process), so that the step works exactly as it would without keeping.
#include "engine/formats/LoadPipeline.h"

#include <cstring>

#include "engine/core/DelimitedDialect.h"
#include "engine/core/FileReading.h"
#include "engine/core/MemoryBudget.h"
#include "engine/core/TabularEngineError.h"
#include "engine/formats/ColumnTypeConfirmation.h"
#include "engine/formats/FormatDetection.h"
#include "engine/formats/IndexedDatasetBuilders.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/delimited/DelimitedLayout.h"
#include "engine/formats/delimited/DelimitedLoading.h"
#include "engine/formats/delimited/IrregularRows.h"
#include "engine/formats/encoding/EncodingDetection.h"
#include "engine/formats/encoding/Transcoding.h"
#include "engine/formats/encoding/Utf8Validation.h"
#include "engine/formats/input/SourceReading.h"
#include "engine/formats/json/JsonLoading.h"
#include "engine/formats/json/JsonWrappedArray.h"

namespace {
constexpr std::size_t kDetectionWindow = 64u << 10;

std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::size_t slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// What the reading has produced so far.
struct Loaded {
    ByteBuffer bytes;
    std::optional<RowIndex> index;  // rows indexed while reading, as `indexFormat` with `delimiter`
    TabularFormat indexFormat = TabularFormat::csv;
    std::uint8_t delimiter = ',';
    std::string detectionPath;
    double startTime = 0;
    std::optional<bool> validUtf8;         // known when the bytes were validated as they arrived
    std::optional<PassedRows> passedRows;  // the first rows of `index`, read as they arrived
    // The bytes as read while this load keeps them; `bytes` shares them until a step replaces them.
    std::shared_ptr<ByteBuffer> kept;
    bool keepAlways = false;  // kept even when the dataset reads other bytes (standard input)
    KeptSourcePtr reused;     // the earlier read these bytes come from, when they do

    // Whether the bytes as read are a file's mapping.
    bool readsMapping() const {
        return bytes.isFileMapping() || (kept && kept->isFileMapping()) || (reused && reused->bytes->isFileMapping());
    }
    // Before a step rewrites or replaces the bytes: gives up bytes kept only while they cost
    // nothing, handing them back to `bytes` when it still shows them, so the step may work in place.
    void releaseUnlessFree() {
        if (!kept || keepAlways || kept->isFileMapping()) return;
        if (bytes.sameBytesAs(*kept)) {
            bytes = ByteBuffer();
            bytes = std::move(*kept);
        }
        kept.reset();
    }
};

std::string_view firstBytes(const ByteBuffer& bytes) { return bytes.view().substr(0, kDetectionWindow); }

// Transcodes to UTF-8 when the options, a byte-order mark or the detector say the bytes are in
// another encoding; records the encoding in `facts`.
void settleEncoding(Loaded& loaded, const LoadOptions& options, LoadFacts& facts) {
    std::string encoding;
    if (!options.encoding.empty()) {
        const std::optional<std::string> canonical = EncodingDetection::canonicalName(options.encoding);
        if (!canonical) {
            throw TabularEngineError::invalidFormat("\"" + options.encoding +
                                                    "\" is not an encoding this program knows.");
        }
        if (!EncodingDetection::isUtf8(*canonical)) encoding = options.encoding;
    } else if (std::optional<std::string> marked = EncodingDetection::fromByteOrderMark(firstBytes(loaded.bytes))) {
        encoding = *marked;
    } else if (!(loaded.validUtf8 ? *loaded.validUtf8 : Utf8Validation::isValid(loaded.bytes.view()))) {
        if (std::optional<std::string> detected = EncodingDetection::detect(loaded.bytes.view())) encoding = *detected;
    }
    if (encoding.empty()) return;
    // The UTF-8 copy of a mapped file is memory of the process's own: a file that could not be
    // copied (more than half of the memory left) is refused instead of pushing everything out.
    if (loaded.readsMapping() && loaded.bytes.size() > MemoryBudget::allocatableBytes() / 2)
        throw ResourceError::fileTooLarge(loaded.bytes.size());
    ByteBuffer converted = Transcoding::toUtf8(loaded.bytes.view(), encoding);
    // A mapped file changed or cut short while it was transcoded (the cut reads as zeros) would
    // give rows that were never in it.
    if (loaded.bytes.fileChanged()) throw ResourceError::changedWhileReading();
    loaded.bytes = ByteBuffer();
    loaded.bytes = std::move(converted);
    loaded.releaseUnlessFree();
    loaded.index.reset();
    facts.encoding = encoding;
}

// `bytes` cut down to [start, end), moved in place when the buffer is writable.
ByteBuffer keepOnly(ByteBuffer bytes, std::size_t start, std::size_t end) {
    if (bytes.isReadOnly()) return ByteBuffer::copyOf(bytes.view().substr(start, end - start));
    std::memmove(bytes.mutableData(), bytes.data() + start, end - start);
    bytes.truncate(end - start);
    return bytes;
}

std::optional<DatasetPtr> loadWrappedJson(Loaded& loaded, const LoadOptions& options, LoadFacts& facts,
                                          const std::optional<std::string>& fileURL, const std::string& fileName) {
    const std::optional<std::vector<WrappedArray>> arrays = JsonWrappedArray::find(loaded.bytes.view());
    if (!arrays) {
        if (!options.jsonKey.empty()) {
            throw TabularEngineError::invalidFormat("The file is not a JSON object holding arrays of objects.");
        }
        return std::nullopt;
    }
    const std::optional<WrappedArray> chosen = JsonWrappedArray::choose(*arrays, options.jsonKey);
    if (!chosen) {
        throw TabularEngineError::invalidFormat("The JSON object holds no array of objects under \"" + options.jsonKey +
                                                "\".");
    }
    facts.jsonKey = chosen->key;
    for (const WrappedArray& array : *arrays) facts.jsonKeys.push_back(array.key);
    loaded.releaseUnlessFree();
    loaded.bytes = keepOnly(std::move(loaded.bytes), chosen->start, chosen->end);
    return TabularEngine::buildJSONArrayDataset(std::move(loaded.bytes), fileURL, fileName, loaded.startTime,
                                                std::move(facts));
}

DatasetPtr loadJson(Loaded& loaded, TabularFormat format, const LoadOptions& options, LoadFacts facts,
                    const std::optional<std::string>& fileURL, const std::string& fileName) {
    if (std::optional<DatasetPtr> wrapped = loadWrappedJson(loaded, options, facts, fileURL, fileName)) {
        return *wrapped;
    }
    if (loaded.bytes.empty()) throw TabularEngineError::emptyFile();
    if (format == TabularFormat::json) {
        // The array's rows are rewritten over its text.
        loaded.releaseUnlessFree();
        if (loaded.bytes.isReadOnly()) loaded.bytes = ByteBuffer::copyOf(loaded.bytes.view());
        return TabularEngine::buildJSONArrayDataset(std::move(loaded.bytes), fileURL, fileName, loaded.startTime,
                                                    std::move(facts));
    }
    RowIndex index = loaded.index ? std::move(*loaded.index)
                                  : indexJsonLines(loaded.bytes.view(), TabularEngine::maximumRowLength());
    return datasetFromJsonLineIndex(std::move(loaded.bytes), std::move(index), fileURL, fileName, loaded.startTime,
                                    std::move(facts));
}

RowIndex indexOf(Loaded& loaded) {
    if (loaded.index) return std::move(*loaded.index);
    return indexDelimitedRows(loaded.bytes.view(), loaded.delimiter, TabularEngine::maximumRowLength());
}

DatasetPtr loadDelimited(Loaded& loaded, TabularFormat format, const LoadOptions& options, LoadFacts facts,
                         const std::optional<std::string>& fileURL, const std::string& fileName) {
    std::optional<char> delimiter = options.delimiter;
    std::size_t leading =
        options.skipLines > 0 ? DelimitedLayout::lengthOfLines(loaded.bytes.view(), options.skipLines) : 0;
    if (options.commentPrefix.empty()) {
        const std::string_view afterSkipped = loaded.bytes.view().substr(
            DelimitedDialect::byteOrderMarkLength(loaded.bytes.view()) + leading, kDetectionWindow);
        const DelimitedLayout::LeadingLines found = DelimitedLayout::detectLeadingLines(afterSkipped);
        leading += found.length;
        if (!delimiter) delimiter = found.delimiter;
    }
    if (leading > 0) {
        loaded.releaseUnlessFree();
        loaded.bytes = DelimitedLayout::dropLeading(std::move(loaded.bytes), leading);
        loaded.index.reset();
    }
    if (!options.commentPrefix.empty()) {
        loaded.releaseUnlessFree();
        loaded.bytes = DelimitedLayout::dropLinesStartingWith(std::move(loaded.bytes), options.commentPrefix);
        loaded.index.reset();
    }
    if (loaded.bytes.empty()) throw TabularEngineError::emptyFile();
    if (delimiter) {
        format = *delimiter == '\t' ? TabularFormat::tsv : TabularFormat::csv;
    } else {
        delimiter = static_cast<char>(format == TabularFormat::tsv
                                          ? FormatDetection::kTab
                                          : FormatDetection::sniffCSVDelimiter(firstBytes(loaded.bytes)));
    }
    if (loaded.index && static_cast<char>(loaded.delimiter) != *delimiter) loaded.index.reset();
    loaded.delimiter = static_cast<std::uint8_t>(*delimiter);

    if (options.quotes == QuoteMode::none) {
        loaded.bytes = DelimitedLayout::quotesAsPlainBytes(loaded.bytes.view(), *delimiter);
        loaded.releaseUnlessFree();
        loaded.index.reset();
        facts.quotesAsPlainBytes = true;
    }
    // Rows read as they arrived belong to the reader's index, when nothing has replaced it.
    std::optional<PassedRows> passedRows;
    if (loaded.index) passedRows = std::move(loaded.passedRows);
    RowIndex index = indexOf(loaded);
    // One pass over the rows counts their fields and, unless the header line is a row as well,
    // confirms the column types.
    std::size_t headerFields = 0;  // of the last reading
    auto readRows = [&](char separator) {
        const std::vector<std::string> headers =
            delimitedHeaders(loaded.bytes.view(), index, static_cast<std::uint8_t>(separator));
        headerFields = headers.size();
        if (options.noHeader) {
            return TabularEngine::ConfirmedDelimitedRows{
                {},
                IrregularRows::scan(loaded.bytes.view(), index.rowOffsets, index.rowLengths, separator,
                                    headers.size())};
        }
        if (passedRows) {
            return TabularEngine::confirmDelimitedRowsAfter(loaded.bytes.view(), static_cast<std::uint8_t>(separator),
                                                            headers, index.rowOffsets, index.rowLengths, *passedRows);
        }
        return TabularEngine::confirmDelimitedRows(loaded.bytes.view(), static_cast<std::uint8_t>(separator), headers,
                                                   index.rowOffsets, index.rowLengths);
    };
    TabularEngine::ConfirmedDelimitedRows rows = readRows(*delimiter);

    // The TSV quote rule: quoted sections that span lines, in a file whose every physical line has
    // as many tabs as the next, are typographic quotes, not CSV quoting. Only files with such
    // sections (which the pass above notes) pay for the check.
    if (options.quotes == QuoteMode::automatic && format == TabularFormat::tsv && rows.shapes.quotedLineBreaks &&
        DelimitedLayout::physicalLinesRegular(loaded.bytes.view(), '\t')) {
        loaded.bytes = DelimitedLayout::quotesAsPlainBytes(loaded.bytes.view(), '\t');
        loaded.releaseUnlessFree();
        facts.quotesAsPlainBytes = true;
        index = indexDelimitedRows(loaded.bytes.view(), '\t', TabularEngine::maximumRowLength());
        passedRows.reset();
        rows = readRows('\t');
    }
    IrregularRowScan& scan = rows.shapes;
    if (options.noHeader && scan.rows && !scan.rows->empty()) {
        auto shifted = std::make_shared<std::vector<std::int64_t>>(*scan.rows);
        for (std::int64_t& row : *shifted) ++row;
        scan.rows = std::move(shifted);
    }
    if (!options.noHeader) {  // then the scan saw every row (the header line is not one)
        facts.uniformFieldCount = scan.uniformPlainFieldCount(headerFields);
    }
    facts.irregularRows = std::move(scan.rows);
    std::optional<std::vector<ColumnType>> types;
    if (!options.noHeader) types = std::move(rows.types);
    return datasetFromDelimitedIndex(std::move(loaded.bytes), std::move(index), fileURL, fileName, format,
                                     static_cast<std::uint8_t>(*delimiter), loaded.startTime, std::move(facts),
                                     options.noHeader, std::move(types));
}

// Options that the file reader's own detection and index cannot follow.
bool readerIndexUsable(const LoadOptions& options) {
    return options.encoding.empty() && !options.delimiter && options.quotes == QuoteMode::automatic &&
           options.skipLines == 0 && options.commentPrefix.empty();
}

// The first rows of a compressed file as a dataset of their own, when they are plain UTF-8 text
// with nothing around the table (other files show nothing before the end).
DatasetPtr firstRowsDataset(std::string_view firstRows, TabularFormat format, std::uint8_t delimiter,
                            const std::optional<std::string>& fileURL, const std::string& fileName,
                            const std::string& compression) {
    if (!Utf8Validation::isValid(firstRows)) return nullptr;
    LoadFacts facts;
    facts.compression = compression;
    const double startTime = TabularEngine::currentTimeSeconds();
    try {
        if (format == TabularFormat::jsonl) {
            // A JSON object spread over lines (one that wraps the records) is no JSON Lines.
            const std::string_view first = firstRows.substr(0, firstRows.find_first_of("\r\n"));
            const std::size_t open = first.find_first_not_of(" \t");
            const std::size_t close = first.find_last_not_of(" \t");
            if (open == std::string_view::npos || first[open] != '{' || first[close] != '}') return nullptr;
            ByteBuffer bytes = ByteBuffer::copyOf(firstRows);
            RowIndex index = indexJsonLines(bytes.view(), TabularEngine::maximumRowLength());
            return datasetFromJsonLineIndex(std::move(bytes), std::move(index), fileURL, fileName, startTime,
                                            std::move(facts));
        }
        const std::size_t mark = DelimitedDialect::byteOrderMarkLength(firstRows);
        if (DelimitedLayout::detectLeadingLines(firstRows.substr(mark, kDetectionWindow)).length > 0) return nullptr;
        ByteBuffer bytes = ByteBuffer::copyOf(firstRows);
        RowIndex index = indexDelimitedRows(bytes.view(), delimiter, TabularEngine::maximumRowLength());
        return datasetFromDelimitedIndex(std::move(bytes), std::move(index), fileURL, fileName, format, delimiter,
                                         startTime, std::move(facts));
    } catch (const TabularEngineError&) {
        return nullptr;  // the load itself will say what is wrong
    }
}
// Reads the source at `path` into `loaded`: the file reader's mapping with its row index, or
// what SourceReading delivers.
void readSource(Loaded& loaded, LoadFacts& facts, const std::string& path, const LoadOptions& options,
                const LoadObserver& observer, const std::optional<std::string>& fileURL, const std::string& fileName) {
    using namespace TabularEngine;
    loaded.detectionPath = path;
    StreamFollowing following;
    following.progress = observer.progress;
    if (readerIndexUsable(options)) {
        following.detect = &FormatDetection::detectWithDelimiter;
        following.maxRowLength = maximumRowLength();
        if (observer.firstRows) {
            following.firstRows = [&](std::string_view firstRows, TabularFormat format, std::uint8_t delimiter,
                                      const char* compression) {
                if (DatasetPtr preview = firstRowsDataset(firstRows, format, delimiter, fileURL, fileName, compression))
                    observer.firstRows(std::move(preview));
            };
        }
    }
    if (std::optional<SourceBytes> source = SourceReading::readUnlessPlainFile(path, options.member, following)) {
        loaded.bytes = std::move(source->bytes);
        loaded.detectionPath = std::move(source->detectionPath);
        facts.compression = std::move(source->compression);
        loaded.index = std::move(source->index);
        loaded.indexFormat = source->indexFormat;
        loaded.delimiter = source->delimiter;
        loaded.startTime = currentTimeSeconds() - source->indexingSeconds;
        loaded.validUtf8 = source->validUtf8;
        loaded.passedRows = std::move(source->passedRows);
    } else if (readerIndexUsable(options)) {
        IndexedFileRead read = readFileIndexingRows(path, maximumRowLength(), &FormatDetection::detectWithDelimiter);
        loaded.bytes = std::move(read.bytes);
        loaded.index = std::move(read.index);
        loaded.delimiter = read.delimiter;
        loaded.indexFormat = read.format;
        loaded.startTime = currentTimeSeconds() - read.indexingSeconds;
    } else {
        loaded.bytes = readWholeFile(path);
        loaded.startTime = currentTimeSeconds();
    }
}

// Starts from the bytes of an earlier read instead of reading: nothing indexed yet.
void startFrom(const KeptSourcePtr& earlier, Loaded& loaded, LoadFacts& facts) {
    loaded.bytes = ByteBuffer::sharing(earlier->bytes);
    loaded.detectionPath = earlier->detectionPath;
    facts.compression = earlier->compression;
    loaded.startTime = TabularEngine::currentTimeSeconds();
    loaded.reused = earlier;
}

// The settled bytes turned into the dataset their format makes.
DatasetPtr buildDataset(Loaded& loaded, const LoadOptions& options, LoadFacts facts,
                        const std::optional<std::string>& fileURL, const std::string& fileName) {
    settleEncoding(loaded, options, facts);
    TabularFormat format = FormatDetection::detect(loaded.detectionPath, firstBytes(loaded.bytes));
    if (options.delimiter) format = *options.delimiter == '\t' ? TabularFormat::tsv : TabularFormat::csv;
    if (loaded.index && loaded.indexFormat != format) loaded.index.reset();
    if (format == TabularFormat::json || format == TabularFormat::jsonl) {
        if (loaded.index && format == TabularFormat::json) loaded.index.reset();
        return loadJson(loaded, format, options, std::move(facts), fileURL, fileName);
    }
    return loadDelimited(loaded, format, options, std::move(facts), fileURL, fileName);
}

// What the load keeps of its source once `dataset` is built: the bytes as read while they cost
// nothing beside it (a mapping, or the very bytes it reads) or cannot be read again.
KeptSourcePtr keptSource(Loaded& loaded, const TabularDataset& dataset, const std::string& path,
                         const std::string& member, const std::optional<FileIdentity>& file) {
    if (loaded.reused) {
        const ByteBuffer& bytes = *loaded.reused->bytes;
        const bool free = bytes.isFileMapping() || dataset.data.sameBytesAs(bytes);
        return free || path == SourceReading::kStandardInput ? loaded.reused : nullptr;
    }
    if (!loaded.kept) return nullptr;
    if (!loaded.keepAlways && !loaded.kept->isFileMapping() && !dataset.data.sameBytesAs(*loaded.kept)) return nullptr;
    auto source = std::make_shared<KeptSource>();
    source->bytes = std::move(loaded.kept);
    source->path = path;
    source->member = member;
    source->detectionPath = loaded.detectionPath;
    source->compression = dataset.loadFacts.compression;
    source->file = file;
    return source;
}
}  // namespace

namespace LoadPipeline {

DatasetPtr load(const std::string& path, const LoadOptions& options, const LoadObserver& observer, Keeping* keeping) {
    const bool standardInput = path == SourceReading::kStandardInput;
    const std::optional<std::string> fileURL = standardInput ? std::nullopt : std::optional<std::string>(path);
    const std::string fileName = standardInput ? std::string("standard input") : lastPathComponent(path);
    LoadFacts facts;
    Loaded loaded;
    std::optional<FileIdentity> file;
    if (keeping && keeping->earlier && keeping->earlier->standsFor(path, options.member)) {
        startFrom(keeping->earlier, loaded, facts);
    } else {
        // Looked at before the read, so that a file written during it differs from it afterwards.
        if (keeping && !standardInput) file = FileIdentity::of(path);
        readSource(loaded, facts, path, options, observer, fileURL, fileName);
        if (keeping && !loaded.bytes.empty()) {
            loaded.kept = std::make_shared<ByteBuffer>(std::move(loaded.bytes));
            loaded.bytes = ByteBuffer::sharing(loaded.kept);
            loaded.keepAlways = standardInput;
        }
    }
    if (loaded.bytes.empty()) throw TabularEngineError::emptyFile();
    DatasetPtr dataset = buildDataset(loaded, options, std::move(facts), fileURL, fileName);
    if (keeping) keeping->kept = keptSource(loaded, *dataset, path, options.member, file);
    return dataset;
}

}  // namespace LoadPipeline
