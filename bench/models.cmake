# Benchmark of the models: the exciton engine's build and diagonalisation
# against LAPACK's dsyevd, and QuadCalc against a closed-form loop (LAPACK
# for the benchmark only).
add_executable(bench_models ${CMAKE_CURRENT_LIST_DIR}/models_bench.cpp)
target_link_libraries(bench_models PRIVATE vexa_models LAPACK::LAPACK)
