# Window benchmark: first frame after a load and GUI-thread stalls while filtering, offscreen.
add_executable(window_bench ${CMAKE_CURRENT_SOURCE_DIR}/app/WindowBench.cpp)
target_link_libraries(window_bench PRIVATE gridwren_window)
add_executable(diff_sheet_bench ${CMAKE_CURRENT_SOURCE_DIR}/app/DiffSheetBench.cpp)
target_link_libraries(diff_sheet_bench PRIVATE gridwren_window)
add_executable(sql_sheet_bench ${CMAKE_CURRENT_LIST_DIR}/app/SqlSheetBench.cpp)
target_link_libraries(sql_sheet_bench PRIVATE gridwren_window)
# Export sheet benchmark: the sheet's export of 1,000,000 rows against gridwren-cli export, offscreen.
add_executable(export_sheet_bench ${CMAKE_CURRENT_SOURCE_DIR}/app/ExportSheetBench.cpp)
target_link_libraries(export_sheet_bench PRIVATE gridwren_window)
# Not a benchmark: screenshots of the table and inspector panes for looking at them by eye.
add_executable(pane_screenshots ${CMAKE_CURRENT_SOURCE_DIR}/app/PaneScreenshots.cpp)
target_link_libraries(pane_screenshots PRIVATE gridwren_window Qt6::Test)
