# Symmetric eigen-solver of the numerical library against LAPACK's dsyev.
add_executable(bench_numerics_eigen ${CMAKE_CURRENT_LIST_DIR}/numerics_eigen.cpp)
target_link_libraries(bench_numerics_eigen PRIVATE vexa_numerics LAPACK::LAPACK)
