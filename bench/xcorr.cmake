# The correlation function of two large channel files by FFT against the
# direct sum over every shift and against one bare FFTW transform pair (built,
# never run by the tests).
add_executable(bench_xcorr ${CMAKE_CURRENT_LIST_DIR}/xcorr_bench.cpp)
target_link_libraries(bench_xcorr PRIVATE vexa_opseq)
