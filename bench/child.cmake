# Benchmark of a child window's paint: a TIME window 1,000 pixels wide over a
# 4,000,000-point series at 1 and 64 points per pixel, against the same paint
# over a 10,000-point series, in the same run.
add_executable(bench_child ${CMAKE_CURRENT_LIST_DIR}/child_bench.cpp)
target_link_libraries(bench_child PRIVATE vexa_display_gui vexa_shell platform_test)
target_include_directories(bench_child PRIVATE ${CMAKE_SOURCE_DIR})
