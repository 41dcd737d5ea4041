// ExportRun: one run of the export sheet as plain data: what to write where, what came of it and
// the texts that report it. runExport() is what the sheet's worker thread calls; nothing here
// touches a widget.
//
//     ExportProgress progress;
//     const ExportOutcome outcome = runExport(request, progress);   // on a worker thread
//     label->setText(successMessage(request, outcome).value_or(QString()));
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/export/ExportFormat.h"
#include "analysis/export/SafeExporter.h"
#include "engine/core/RowSelection.h"
#include "engine/core/TabularDataset.h"

struct ExportRequest {
    DatasetPtr dataset;          // the rows' dataset
    RowSelection rows;           // the rows to write, in order
    std::string destination;     // the file, or the folder for chunk files
    bool split = false;          // chunk files into a folder instead of one file
    std::string baseName;        // chunk files are baseName_partNNN.ext
    std::int64_t chunkSize = 0;  // rows per chunk file
    ExportFormat format = ExportFormat::csv;
    bool formulaProtection = true;
    std::optional<std::vector<std::int64_t>> columns;  // the columns to write, in order; none: all, in file order
};

struct ExportOutcome {
    bool completed = false;        // every row was written
    std::int64_t chunkFiles = 0;   // chunk files complete on disk
    std::optional<QString> error;  // the system's description of the failure
};

// Writes the request's rows; a cancelled `progress` stops it (a single file is then left as it
// was; chunk files already complete stay). Never throws: failures come back as `error`.
ExportOutcome runExport(const ExportRequest& request, ExportProgress& progress);

// "Saved 1,234 rows to orders_safe.csv." or "Exported 3 chunk file(s) to exports."; for a
// cancelled run, that it was cancelled ("Cancelled: 1 chunk file(s) written to exports."); none
// for a failure.
std::optional<QString> successMessage(const ExportRequest& request, const ExportOutcome& outcome);

// The data file's name without its extension: "report.final.tsv" gives "report.final".
std::string exportBaseName(const std::string& fileName);
// The name the save dialog proposes: "report.final.tsv" and CSV give "report.final_safe.csv".
QString proposedExportFileName(const std::string& fileName, ExportFormat format);
