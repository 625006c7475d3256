# kaltor benchmark: Stark predictions at J_max 10, 20 and 30 with all M, and
# the diagonalisation stage against LAPACK on the same matrices.
add_executable(bench_kaltor ${CMAKE_CURRENT_LIST_DIR}/kaltor_bench.cpp)
target_link_libraries(bench_kaltor PRIVATE kaltor_core LAPACK::LAPACK)
target_compile_definitions(bench_kaltor PRIVATE KALTOR_BENCH_LAPACK=1)
