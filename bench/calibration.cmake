# Throughput of the calibration engine: the marker-spline linearization of a
# large channel file beside a plain read-and-write copy, the AOM calibration
# and phase II of the wavemeter linearization (built, never run by the tests).
add_executable(bench_calibration ${CMAKE_CURRENT_LIST_DIR}/calibration_bench.cpp)
target_link_libraries(bench_calibration PRIVATE vexa_calibration)
