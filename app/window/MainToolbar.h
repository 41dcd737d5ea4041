// MainToolbar: the window's toolbar in three groups: Open and Sample at the leading end, the
// search group in the centre (only while a dataset is shown), and SQL, Diff, Export, Inspector
// and Feedback at the trailing end. The buttons carry no shortcuts; the menus hold those.
#pragma once

#include <QToolBar>

class SearchGroup;

class MainToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit MainToolbar(QWidget* parent = nullptr);

    SearchGroup* searchGroup() const { return searchGroup_; }
    // Enables the dataset-only buttons and shows the search group when a dataset is loaded.
    void setHasDataset(bool hasDataset);

signals:
    void openRequested();
    void sampleRequested();
    void sqlRequested();
    void diffRequested();
    void exportRequested();
    void inspectorToggleRequested();
    void feedbackRequested();

private:
    SearchGroup* searchGroup_ = nullptr;
    QAction* searchSlot_ = nullptr;  // the toolbar item holding searchGroup_
    QAction* sql_ = nullptr;
    QAction* export_ = nullptr;
    QAction* inspector_ = nullptr;
};
