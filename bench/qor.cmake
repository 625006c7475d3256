# Benchmark of the rotor program qor: prediction runs of an asymmetric rotor
# with distortion at J_max 35, 70, 100 and 150, compared with LAPACK's
# dsyevd/zheevd on the same Hamiltonian blocks (LAPACK for the benchmark only).
add_executable(bench_qor ${CMAKE_CURRENT_LIST_DIR}/qor_bench.cpp)
target_link_libraries(bench_qor PRIVATE qor_core ${CMAKE_DL_LIBS})
target_include_directories(bench_qor PRIVATE ${CMAKE_SOURCE_DIR})
