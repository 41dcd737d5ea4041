// The dialogs in which the export sheet asks where to write: a save dialog for one file and a
// folder dialog for chunk files. Both are Qt's own dialog (not the platform's), window-modal to
// `parent`, so they behave the same on every desktop and can be driven from the keyboard. Each
// calls `chosen` with the path the user confirms; cancelling calls nothing.
#pragma once

#include <QString>
#include <functional>

#include "analysis/export/ExportFormat.h"

class QWidget;

using DestinationChosen = std::function<void(const QString& path)>;

// Save dialog in `startFolder`, proposing `proposedName`, filtered to the format's extension.
void chooseExportFile(QWidget* parent, const QString& startFolder, const QString& proposedName, ExportFormat format,
                      DestinationChosen chosen);
// Folder dialog in `startFolder` that confirms with "Choose Output Folder" and can create folders.
void chooseExportFolder(QWidget* parent, const QString& startFolder, DestinationChosen chosen);
