// The export sheet's run: the safe exporter with progress, its failures as text, and the texts
// that report a finished run.
#include "sheets/export/ExportRun.h"

#include <filesystem>

#include "engine/core/TabularEngineError.h"
#include "ui/Localization.h"
#include "ui/NumberFormatting.h"

namespace {

// The trailing-slash case steps up to the parent first, because such a path has an empty filename.
// The root "/" still gives an empty string.
QString lastPathComponent(const std::string& path) {
    std::filesystem::path location(path);
    if (!location.has_filename()) location = location.parent_path();  // "/out/parts/" names "parts"
    return QString::fromStdString(location.filename().string());
}

}  // namespace

// Runs on a worker thread, so it works only from the request and the shared progress object and
// turns exceptions into text.
ExportOutcome runExport(const ExportRequest& request, ExportProgress& progress) {
    ExportOutcome outcome;
    const SafeExporter::OptionalRowIndices rows = request.rows.indices();
    // The explicit construction gives both arms of the conditional one type; a bare vector and
    // std::nullopt have none in common.
    const SafeExporter::OptionalColumns columns =
        request.columns ? SafeExporter::OptionalColumns(*request.columns) : std::nullopt;
    try {
        if (request.split) {
            const std::vector<std::string> files = SafeExporter::splitExport(
                *request.dataset, rows, request.destination, request.baseName, request.chunkSize, request.format,
                request.formulaProtection, &progress, columns);
            outcome.chunkFiles = static_cast<std::int64_t>(files.size());
            // The returned list holds the finished chunks whether or not the run was cancelled, so
            // completion is read from the progress flag instead.
            outcome.completed = !progress.isCancelled();
        } else {
            outcome.completed = SafeExporter::exportDataset(*request.dataset, rows, request.destination, request.format,
                                                            request.formulaProtection, &progress, columns);
        }
    } catch (const std::exception& error) {
        // A throw skips the assignments above, so `completed` stays false and `chunkFiles` stays 0
        // next to the error text.
        outcome.error = QString::fromStdString(error.what());
    }
    return outcome;
}

// A failure gives no text, since its description travels in `outcome.error`. A split is reported
// by the files counted in the outcome, while a finished single file is reported by the request's
// row count, which holds because completion means every row was written.
std::optional<QString> successMessage(const ExportRequest& request, const ExportOutcome& outcome) {
    if (outcome.error) return std::nullopt;
    const QString destination = lastPathComponent(request.destination);
    if (request.split) {
        if (!outcome.completed) {
            // A cancelled split keeps the chunk files it completed; say so, and how many.
            return Localization::format("export.split_cancelled", {QString::number(outcome.chunkFiles), destination});
        }
        return QStringLiteral("Exported ") + QString::number(outcome.chunkFiles) +
               QStringLiteral(" chunk file(s) to ") + destination + QStringLiteral(".");
    }
    if (!outcome.completed) return Localization::format("export.file_cancelled", {destination});
    return QStringLiteral("Saved ") + NumberFormatting::formatCount(static_cast<std::int64_t>(request.rows.size())) +
           QStringLiteral(" rows to ") + lastPathComponent(request.destination) + QStringLiteral(".");
}

// Only the last extension goes, along with any folder part; a name without an extension comes back
// whole.
std::string exportBaseName(const std::string& fileName) { return std::filesystem::path(fileName).stem().string(); }

// The literal supplies the dot, so the extension is expected without one. Its length is passed
// explicitly rather than relying on a terminating null.
QString proposedExportFileName(const std::string& fileName, ExportFormat format) {
    return QString::fromStdString(exportBaseName(fileName)) + QStringLiteral("_safe.") +
           QString::fromUtf8(fileExtension(format).data(), static_cast<qsizetype>(fileExtension(format).size()));
}
