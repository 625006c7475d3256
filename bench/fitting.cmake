# Voigt fit against a plain dense Levenberg-Marquardt of the same model
# (libcerf, central differences, full normal equations), and ringdowns per
# second of the ringdown engine (libcerf only here and in the tests).
add_executable(bench_fitting ${CMAKE_CURRENT_LIST_DIR}/fitting_bench.cpp)
target_link_libraries(bench_fitting PRIVATE vexa_fitting PkgConfig::CERF)
