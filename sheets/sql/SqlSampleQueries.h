// SqlSampleQueries: the ready-made queries the SQL sheet offers as chips above its editor. A chip
// fills the editor with its query; the user runs it.
#pragma once

#include <QString>
#include <QVector>
#include <string>
#include <vector>

struct SqlSampleQuery {
    QString title;  // the chip's text
    QString query;  // what the chip puts into the editor
};

namespace SqlSampleQueries {
// The editor's text when the sheet opens, and the "Preview 100" chip's query.
QString previewQuery();
// "Preview 100", "Group By " + the first header (only when there is a header), "Row Count".
QVector<SqlSampleQuery> forHeaders(const std::vector<std::string>& headers);
// `name` as an SQL identifier: in double quotes, inner double quotes doubled.
QString quotedIdentifier(const QString& name);
}  // namespace SqlSampleQueries
