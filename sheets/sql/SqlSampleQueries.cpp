// The chip queries: a preview, a grouping by the first column, a row count.
#include "sheets/sql/SqlSampleQueries.h"

#include "analysis/sql/SQLiteQueryEngine.h"

namespace SqlSampleQueries {
QString previewQuery() { return QStringLiteral("SELECT * FROM data LIMIT 100;"); }

QString quotedIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QVector<SqlSampleQuery> forHeaders(const std::vector<std::string>& headers) {
    QVector<SqlSampleQuery> samples;
    samples.append({QStringLiteral("Preview 100"), previewQuery()});
    if (!headers.empty()) {
        // The title names the header as the file has it; the query names the column as the
        // table "data" has it (trimmed, "col_1" when empty), so that it groups by that column
        // instead of SQLite reading an unknown quoted name as a text literal.
        const std::string column = SQLiteQueryEngine::tableColumnNames({headers.front()}).front();
        const QString identifier = quotedIdentifier(QString::fromStdString(column));
        samples.append({QStringLiteral("Group By ") + QString::fromStdString(headers.front()),
                        QStringLiteral("SELECT %1, COUNT(*) AS row_count\n"
                                       "FROM data\n"
                                       "GROUP BY %1\n"
                                       "ORDER BY row_count DESC\n"
                                       "LIMIT 25;")
                            .arg(identifier)});
    }
    samples.append({QStringLiteral("Row Count"), QStringLiteral("SELECT COUNT(*) AS total_rows FROM data;")});
    return samples;
}
}  // namespace SqlSampleQueries
