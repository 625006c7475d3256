# The file operations stay free of GUI code: they run on workers and in tests
# without a window. FFT smoothing comes from the numerical library.
target_link_libraries(vexa_opseq PUBLIC vexa_numerics)
