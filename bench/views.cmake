# Benchmark of the reduced-view build: the views of a 400 MB channel file
# beside a plain sequential read of the same file, in the same run.
add_executable(bench_views ${CMAKE_CURRENT_LIST_DIR}/views_bench.cpp)
target_link_libraries(bench_views PRIVATE vexa_display)
target_include_directories(bench_views PRIVATE ${CMAKE_SOURCE_DIR})
