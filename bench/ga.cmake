# The overall-scalar fit of the GA unit on a data file of a million points,
# beside a plain read-and-parse of the same file (built, never run by the tests).
add_executable(bench_ga ${CMAKE_CURRENT_LIST_DIR}/ga_bench.cpp)
target_link_libraries(bench_ga PRIVATE vexa_ga)
