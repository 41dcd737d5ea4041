// The more-tools sheet's frame; the list of tools fills it.
#include "services/MoreToolsView.h"

MoreToolsView::MoreToolsView(QWidget* parent) : SheetDialog(QStringLiteral("More Free Mac Tools"), parent) {
    resize(460, 420);
}
