// Export serialization and the streaming writers. One RowSerializer turns a row of field views
// into one output line; the writers feed it rows and pass its output to an AtomicFileWriter in
// bounded pieces, so memory stays at a few buffers however many rows are exported.
//
// Blocks of rows are serialized on all cores through an OrderedBlockPipeline: blocks are cut in
// order, turned into text in parallel (each with its own serializer and field reader) and written
// in order by the exporting thread, two blocks per core at most in flight; the file is the one a
// single pass writes.
#include "analysis/export/SafeExporter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "analysis/AtomicFileWriter.h"
#include "analysis/export/CsvPassThrough.h"
#include "engine/core/parallel/OrderedBlockPipeline.h"
#include "analysis/RowFieldReader.h"
#include "engine/formats/json/JsonWriter.h"
#include "engine/core/NumberRule.h"
#include "engine/core/TabularEngineError.h"
#include "engine/core/parallel/EngineThreads.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/RowFormatting.h"

namespace {

// Rows per serialized block, between two looks at an ExportProgress.
constexpr std::size_t kRowsPerProgressBlock = 4096;
constexpr std::size_t kBlockReserve = std::size_t{512} << 10;  // a block's text room, enough for most blocks

// True when a spreadsheet could read `value` as a formula. The test is on the first code point
// rather than the first grapheme: "=" followed by a combining mark, or CR LF, starts with a
// trigger character as far as a spreadsheet is concerned and is protected too.
bool needsFormulaPrefix(std::string_view value) {
    if (value.empty()) return false;
    switch (value[0]) {
        case '=':
        case '+':
        case '@':
        case '\t':
        case '\r': return true;
        case '-': return !NumberRule::parse(value).has_value();
        default: return false;
    }
}

// True when the CSV field escaping would change `value`: it holds a comma, a quote, LF or CR.
bool needsCSVQuoting(std::string_view value) {
    for (char c : value) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') return true;
    }
    return false;
}

// Appends rows, one line each, in one export format.
class RowSerializer {
public:
    RowSerializer(const std::vector<std::string>& headers, ExportFormat format, bool formulaProtection)
        : headers_(headers), format_(format), formulaProtection_(formulaProtection) {
        if (format_ != ExportFormat::jsonl) return;
        // One reused object: columns with the same name share a slot, so the later column wins.
        for (const std::string& name : headers_) slots_.push_back(&members_[name]);
    }

    const std::vector<std::string>& headers() const { return headers_; }
    ExportFormat format() const { return format_; }
    bool formulaProtection() const { return formulaProtection_; }

    // The header line for CSV; nothing for JSON Lines.
    void appendHeader(std::string& out) const {
        if (format_ != ExportFormat::csv) return;
        for (std::size_t j = 0; j < headers_.size(); ++j) {
            if (j) out += ',';
            appendEscaped(out, headers_[j]);
        }
        out += '\n';
    }

    // One line for `fields`; missing fields are empty, fields past the headers are dropped.
    // `fieldsArePlain` promises that no field holds a comma, quote, LF or CR.
    void appendRow(std::string& out, std::span<const std::string_view> fields, bool fieldsArePlain = false) {
        const std::size_t count = headers_.size();
        if (format_ == ExportFormat::csv) {
            for (std::size_t j = 0; j < count; ++j) {
                if (j) out += ',';
                if (j >= fields.size()) continue;
                std::string_view value = fields[j];
                if (formulaProtection_ && needsFormulaPrefix(value)) value = withApostrophe(value);
                if (fieldsArePlain && value.data() == fields[j].data()) {
                    out.append(value);
                } else {
                    appendEscaped(out, value);
                }
            }
            out += '\n';
            return;
        }
        for (std::size_t j = 0; j < count; ++j) {
            const std::string_view value = j < fields.size() ? fields[j] : std::string_view();
            slots_[j]->assign(formulaProtection_ && needsFormulaPrefix(value) ? withApostrophe(value) : value);
        }
        out += JsonWriter::writeStringObject(members_, JsonWriter::Style::compact);
        out += '\n';
    }

private:
    static void appendEscaped(std::string& out, std::string_view value) {
        if (needsCSVQuoting(value)) {
            out += escapeCSVField(value);
        } else {
            out.append(value);
        }
    }

    std::string_view withApostrophe(std::string_view value) {
        prefixed_.assign(1, '\'');
        prefixed_.append(value);
        return prefixed_;
    }

    const std::vector<std::string>& headers_;     // column names, in output order for CSV
    ExportFormat format_;                         // csv or jsonl
    bool formulaProtection_;                      // prefix formula-like values with an apostrophe
    std::map<std::string, std::string> members_;  // JSON Lines: the current row's object, keys sorted
    std::vector<std::string*> slots_;             // JSON Lines: column → its value in members_
    std::string prefixed_;                        // the last protected value
};

// Streams the listed dataset rows, serialized like `serializer` does, into `file` and commits it.
// Returns false, without committing, when `progress` is cancelled; the caller's writer then
// removes its temporary file.
bool writeDatasetRows(const TabularDataset& dataset, std::size_t first, std::size_t last,
                      SafeExporter::OptionalRowIndices rowIndices, RowSerializer& serializer, AtomicFileWriter& file,
                      ExportProgress* progress, SafeExporter::OptionalColumns columns) {
    // Unquoted comma-separated fields cannot hold a comma, quote or line break: no escaping needed.
    const bool commaSeparated = dataset.format == TabularFormat::csv && dataset.delimiter == ',';
    // Readers for the blocks are copies of this one: a new reader checks the whole buffer's UTF-8.
    const RowFieldReader prototype(dataset);
    const bool passThrough =
        !columns && commaSeparated && serializer.format() == ExportFormat::csv && prototype.readsStoredBytes();
    const std::size_t columnCount = dataset.headers.size();

    // One block of rows as text, with a serializer and reader of its own.
    struct Block {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string text;
    };
    const auto serialize = [&](Block& block) {
        RowSerializer rows(serializer.headers(), serializer.format(), serializer.formulaProtection());
        RowFieldReader reader(prototype);
        block.text.clear();                    // a reused block keeps its buffer: no fresh pages to zero
        std::vector<std::string_view> chosen;  // the chosen columns' cells of one row
        block.text.reserve(kBlockReserve);
        for (std::size_t position = block.begin; position < block.end; ++position) {
            const std::int64_t index = rowIndices ? (*rowIndices)[position] : static_cast<std::int64_t>(position);
            const std::string_view stored = dataset.rawRowView(index);
            if (passThrough && index >= 0 && index < dataset.rowCount() &&
                CsvPassThrough::exportsUnchanged(stored, columnCount, serializer.formulaProtection())) {
                block.text.append(stored);
                block.text += '\n';
            } else if (columns) {
                const std::span<const std::string_view> cells = reader.read(index);
                chosen.clear();
                for (const std::int64_t column : *columns) {
                    const auto at = static_cast<std::size_t>(column);
                    chosen.push_back(column >= 0 && at < cells.size() ? cells[at] : std::string_view());
                }
                rows.appendRow(block.text, chosen, false);
            } else {
                const bool plain = commaSeparated && stored.find('"') == std::string_view::npos;
                rows.appendRow(block.text, reader.read(index), plain);
            }
        }
    };

    std::string buffer;
    serializer.appendHeader(buffer);
    file.write(buffer);
    std::size_t next = first;
    bool cancelled = false;
    const std::size_t blockRows = std::min(kRowsPerProgressBlock, ParallelRanges::grainSetting().load());
    const auto threads = static_cast<std::size_t>(EngineThreads::count());
    OrderedBlockPipeline::run<Block>(
        threads,
        [&](Block& block) {
            if (next >= last || (progress && progress->isCancelled())) {
                cancelled = cancelled || next < last;
                return false;
            }
            block.begin = next;
            block.end = std::min(last, next + blockRows);
            next = block.end;
            return true;
        },
        serialize,
        [&](const Block& block) {
            file.write(block.text);
            if (progress) progress->addRowsWritten(static_cast<std::int64_t>(block.end - block.begin));
        });
    if (cancelled || (progress && progress->isCancelled())) return false;
    file.commit();
    return true;
}

// The header row of an export of `columns` (all when none).
std::vector<std::string> exportedHeaders(const TabularDataset& dataset, SafeExporter::OptionalColumns columns) {
    if (!columns) return dataset.headers;
    std::vector<std::string> headers;
    for (const std::int64_t column : *columns) {
        const auto at = static_cast<std::size_t>(column);
        headers.push_back(column >= 0 && at < dataset.headers.size() ? dataset.headers[at] : std::string());
    }
    return headers;
}

std::size_t selectionSize(const TabularDataset& dataset, SafeExporter::OptionalRowIndices rowIndices) {
    return rowIndices ? rowIndices->size() : static_cast<std::size_t>(dataset.rowCount());
}

}  // namespace

namespace SafeExporter {

InvalidBaseName::InvalidBaseName(const std::string& baseName)
    : std::invalid_argument("The base name \"" + baseName +
                            "\" contains a path separator (/); chunk files are named inside the chosen folder only.") {}

std::string sanitizeForExcelFormulaInjection(std::string_view value) {
    return needsFormulaPrefix(value) ? "'" + std::string(value) : std::string(value);
}

std::string serialize(const std::vector<std::string>& headers, const TextRows& rows, ExportFormat format,
                      bool formulaProtection) {
    RowSerializer serializer(headers, format, formulaProtection);
    std::string out;
    serializer.appendHeader(out);
    std::vector<std::string_view> fields;
    for (const std::vector<std::string>& row : rows) {
        fields.assign(row.begin(), row.end());
        serializer.appendRow(out, fields);
    }
    return out;
}

bool exportDataset(const TabularDataset& dataset, OptionalRowIndices rowIndices, const std::string& path,
                   ExportFormat format, bool formulaProtection, ExportProgress* progress, OptionalColumns columns) {
    const std::vector<std::string> headers = exportedHeaders(dataset, columns);
    RowSerializer serializer(headers, format, formulaProtection);
    AtomicFileWriter file(path);
    file.removeStaleTemporaries();
    return writeDatasetRows(dataset, 0, selectionSize(dataset, rowIndices), rowIndices, serializer, file, progress,
                            columns);
}

void exportRows(const std::vector<std::string>& headers, const TextRows& rows, const std::string& path,
                ExportFormat format, bool formulaProtection) {
    AtomicFileWriter file(path);
    file.removeStaleTemporaries();
    file.write(serialize(headers, rows, format, formulaProtection));
    file.commit();
}

std::vector<std::string> splitExport(const TabularDataset& dataset, OptionalRowIndices rowIndices,
                                     const std::string& folder, const std::string& baseName, std::int64_t chunkSize,
                                     ExportFormat format, bool formulaProtection, ExportProgress* progress,
                                     OptionalColumns columns) {
    if (baseName.find('/') != std::string::npos) throw InvalidBaseName(baseName);
    const std::size_t sliceSize = static_cast<std::size_t>(std::max<std::int64_t>(chunkSize, 1));
    const std::size_t total = selectionSize(dataset, rowIndices);
    std::vector<std::string> written;
    if (total == 0) return written;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw SystemError(error.value());

    removeStaleTemporaryFiles(folder, baseName + "_part");
    const std::vector<std::string> headers = exportedHeaders(dataset, columns);
    RowSerializer serializer(headers, format, formulaProtection);
    std::int64_t chunkNumber = 0;
    for (std::size_t first = 0; first < total; first += sliceSize) {
        const std::string path =
            (std::filesystem::path(folder) / chunkFileName(baseName, ++chunkNumber, format)).string();
        AtomicFileWriter file(path);
        if (!writeDatasetRows(dataset, first, std::min(total, first + sliceSize), rowIndices, serializer, file,
                              progress, columns)) {
            break;
        }
        written.push_back(path);
    }
    return written;
}

std::string chunkFileName(const std::string& baseName, std::int64_t chunkNumber, ExportFormat format) {
    char number[32];
    std::snprintf(number, sizeof number, "%03lld", static_cast<long long>(chunkNumber));
    return baseName + "_part" + number + "." + std::string(fileExtension(format));
}

}  // namespace SafeExporter
