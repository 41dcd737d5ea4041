# The table workspace's scroll benchmark: a plain program on the offscreen platform that reports
# step-time percentiles and resident memory (see bench/app/TableScrollBench.cpp).
add_executable(table_scroll_bench ${CMAKE_CURRENT_LIST_DIR}/app/TableScrollBench.cpp)
target_link_libraries(table_scroll_bench PRIVATE gridwren_window)
