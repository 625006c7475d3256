# Speed of the ASCII spectrum import on a 2,000,000-line table beside a plain
# parse of the same table (built, never run by the tests).
add_executable(bench_asciiimport ${CMAKE_CURRENT_LIST_DIR}/asciiimport_bench.cpp)
target_link_libraries(bench_asciiimport PRIVATE vexa_numerics)
