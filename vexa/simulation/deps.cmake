# vexa_simulation needs nothing beyond the shell core, the records and the
# platform core. libcerf (PkgConfig::CERF) serves only as an independent
# reference in tests/vexa/simulation and bench/simulation.cmake.
