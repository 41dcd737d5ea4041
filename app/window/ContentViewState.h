// ContentViewState: the main window's own chrome: which panels and sheets show, whether a drag
// hovers and whether the search field has the focus. What the window knows about the open file
// lives in WindowSession's WindowState. Owned by ContentView; GUI thread only.
#pragma once

struct ContentViewState {
    bool showInspector = true;        // the inspector panel is visible
    bool isDropTargeted = false;      // a file drag hovers; the drop outline shows
    bool showSQLSheet = false;        // the SQL sheet is open
    bool showDiffSheet = false;       // the diff sheet is open
    bool showExportSheet = false;     // the export sheet is open
    bool showFeedbackSheet = false;   // the feedback sheet is open
    bool showMoreToolsSheet = false;  // the more-tools sheet is open
    bool isSearchFocused = false;     // the search field has keyboard focus
};
