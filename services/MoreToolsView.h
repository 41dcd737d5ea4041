// MoreToolsView: the sheet that lists the maker's other desktop tools, each with a "Visit"
// button that opens its web page in the browser and leaves the sheet open. "Done" (Escape)
// closes it. Only https:// pages (http:// on this computer, for tests) are ever opened.
#pragma once

#include <QList>

#include "services/ToolItem.h"
#include "ui/SheetDialog.h"

class MoreToolsView : public SheetDialog {
    Q_OBJECT
public:
    // The sheet over the configured list.
    explicit MoreToolsView(QWidget* parent);
    MoreToolsView(const QList<ToolItem>& tools, QWidget* parent);

    const QList<ToolItem>& tools() const { return tools_; }

private:
    QWidget* toolRow(const ToolItem& tool);
    void visit(const ToolItem& tool);

    QList<ToolItem> tools_;  // in list order
};
