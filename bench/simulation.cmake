# Faddeeva function of the synthesis library against libcerf's w(z) over the
# same points, in random order and in the order of a line profile (x swept at
# a fixed y): time per call and largest relative difference (libcerf only
# here and in the tests).
add_executable(bench_simulation ${CMAKE_CURRENT_LIST_DIR}/simulation_bench.cpp)
target_link_libraries(bench_simulation PRIVATE vexa_simulation PkgConfig::CERF)
