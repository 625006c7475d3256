# Benchmark of the main plot's repaint: nine channels 1,000 and 4,000 pixels
# wide from reduced views and from the raw view, beside the same nine
# polylines drawn by QPainter into a QImage, in the same run.
add_executable(bench_display ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp)
target_link_libraries(bench_display PRIVATE vexa_display_gui vexa_shell platform_test Qt6::Widgets)
target_include_directories(bench_display PRIVATE ${CMAKE_SOURCE_DIR})
