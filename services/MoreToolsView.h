// MoreToolsView: the sheet that lists the maker's other desktop tools with links to their pages.
#pragma once

#include "ui/SheetDialog.h"

class MoreToolsView : public SheetDialog {
    Q_OBJECT
public:
    explicit MoreToolsView(QWidget* parent);
};
