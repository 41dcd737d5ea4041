// ColumnInspectorView: the panel beside the table that profiles the selected column.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "engine/ColumnStats.h"

class ColumnInspectorView : public QWidget {
    Q_OBJECT
public:
    explicit ColumnInspectorView(QWidget* parent = nullptr);
    ~ColumnInspectorView() override;

    void setState(const std::optional<ColumnStats>& stats, const std::vector<std::string>& headers,
                  std::optional<int> selectedColumn);

signals:
    void selectColumnRequested(int column);  // the column picker changed

private:
    struct Private;
    std::unique_ptr<Private> d;
};
