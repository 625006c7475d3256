# The numerical library calls FFTW 3 for its Fourier transforms; it stays free of Qt.
target_link_libraries(vexa_numerics PUBLIC PkgConfig::FFTW3)
