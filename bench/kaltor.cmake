# kaltor benchmark: the diagonalisation of the in-field blocks against OpenBLAS
# (loaded with dlopen) on the same matrices, and whole Stark predictions at
# J_max 10, 20 and 30.
add_executable(bench_kaltor ${CMAKE_CURRENT_LIST_DIR}/kaltor_bench.cpp)
target_link_libraries(bench_kaltor PRIVATE kaltor_core ${CMAKE_DL_LIBS})
target_include_directories(bench_kaltor PRIVATE ${CMAKE_SOURCE_DIR})
