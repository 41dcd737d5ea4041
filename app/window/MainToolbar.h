// MainToolbar: the window's toolbar in three groups: Open and Sample at the leading end, the
// search group in the centre (only while a dataset is shown), and SQL, Diff, Export, Inspector
// and Feedback at the trailing end. Its buttons show the window's AppActions, the same actions
// the menus show, so they share one shortcut, one tooltip and one enabled state.
#pragma once

#include <QToolBar>

class AppActions;
class SearchGroup;

class MainToolbar : public QToolBar {
    Q_OBJECT
public:
    MainToolbar(const AppActions& actions, QWidget* parent = nullptr);

    SearchGroup* searchGroup() const { return searchGroup_; }
    // Shows the search group when a dataset is loaded.
    void setHasDataset(bool hasDataset);
    // The toolbar's buttons in their order, for the window's tab order.
    QList<QWidget*> buttons() const;

protected:
    // Clears the hover look of buttons the pointer left while a modal dialog blocked the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchGroup* searchGroup_ = nullptr;
    QAction* searchSlot_ = nullptr;  // the toolbar item holding searchGroup_
};
