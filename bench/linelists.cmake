# Import of a generated 500,000-record HITRAN list into a simulation set,
# beside a plain line-by-line read of the same file, in the same run.
add_executable(bench_linelists ${CMAKE_CURRENT_LIST_DIR}/linelists_bench.cpp)
target_link_libraries(bench_linelists PRIVATE vexa_simfiles)
target_include_directories(bench_linelists PRIVATE ${CMAKE_SOURCE_DIR})
