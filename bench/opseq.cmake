# Throughput of the file-operation engine on a large channel file, beside a
# plain read-and-write copy of the same file (built, never run by the tests).
add_executable(bench_opseq ${CMAKE_CURRENT_LIST_DIR}/opseq_bench.cpp)
target_link_libraries(bench_opseq PRIVATE vexa_opseq)

# The program with every sync left out, for the cost of the durability rule:
# a preload that makes fsync, fdatasync and sync_file_range return at once.
add_library(bench_nosync MODULE ${CMAKE_CURRENT_LIST_DIR}/nosync.c)
set_target_properties(bench_nosync PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
