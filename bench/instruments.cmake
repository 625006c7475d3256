# The lidar import and the sensor matching against the reads and writes they
# cannot do without (built, never run by the tests).
add_executable(bench_instruments ${CMAKE_CURRENT_LIST_DIR}/instruments_bench.cpp)
target_link_libraries(bench_instruments PRIVATE vexa_instruments PkgConfig::NETCDF)
