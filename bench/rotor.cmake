# Benchmark of the rotor: the hindered-rotor kernel w36_ against LAPACK dsyev
# on the same two blocks, one trackbar step (SimFIDevRun) against a plain
# multiply-add and std::sort, and W36DevRun per step (LAPACK for the
# benchmark only).
add_executable(bench_rotor ${CMAKE_CURRENT_LIST_DIR}/rotor_bench.cpp)
target_link_libraries(bench_rotor PRIVATE vexa_rotor LAPACK::LAPACK)
