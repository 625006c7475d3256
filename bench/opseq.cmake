# Throughput of the file-operation engine on a large channel file, beside a
# plain read-and-write copy of the same file (built, never run by the tests).
add_executable(bench_opseq ${CMAKE_CURRENT_LIST_DIR}/opseq_bench.cpp)
target_link_libraries(bench_opseq PRIVATE vexa_opseq)
