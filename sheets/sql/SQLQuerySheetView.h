// SQLQuerySheetView: the sheet that runs read-only SQL over the loaded dataset, the table "data".
// Sample chips fill the editor; "Run" (or Ctrl+Return) runs the editor's text in the background
// and shows the result, capped at 10,000 rows, in a grid; "Stop" interrupts a running query, and
// so does closing the sheet. A result with rows can be saved as CSV with formula protection.
// Errors appear in red under the action row and leave the previous result on screen.
#pragma once

#include <memory>

#include "analysis/sql/SQLQueryResult.h"
#include "sheets/sql/SqlQueryRunner.h"
#include "ui/SheetContext.h"
#include "ui/SheetDialog.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class SqlResultGrid;
class SqlResultModel;

class SQLQuerySheetView : public SheetDialog {
    Q_OBJECT
public:
    // The context's dataset is the table "data"; the window opens the sheet only with one.
    SQLQuerySheetView(const SheetContext& context, QWidget* parent);
    ~SQLQuerySheetView() override;

    // Closing the sheet, by any way, stops its running query.
    void done(int result) override;

private:
    QWidget* buildSampleRow();
    QWidget* buildEditor();
    QLayout* buildActionRow();

    void runQuery();
    void stopQuery();
    void showResult(std::shared_ptr<const SQLQueryResult> result);
    void showError(const QString& message);
    void setRunning(bool running);
    // Asks where to save `result` and writes it there as protected CSV.
    void exportSQLResult(std::shared_ptr<const SQLQueryResult> result);
    void saveResult(const SQLQueryResult& result, const QString& path);

    DatasetPtr dataset_;  // the table "data" of every query
    SqlQueryRunner runner_;
    SqlResultModel* model_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLabel* error_ = nullptr;
    QStackedWidget* resultArea_ = nullptr;  // empty space until the first result, then the grid
    SqlResultGrid* grid_ = nullptr;
};
