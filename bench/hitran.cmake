# HITRAN synthesis of 20,000 lines over 20,000 points against the same
# profiles from libcerf in a plain loop, and the main window's repaint with a
# HITRAN set, 1,000 pixels wide.
add_executable(bench_hitran ${CMAKE_CURRENT_LIST_DIR}/hitran_bench.cpp)
target_link_libraries(bench_hitran PRIVATE vexa_simulation_gui vexa_display_gui vexa_shell platform_test PkgConfig::CERF)
target_include_directories(bench_hitran PRIVATE ${CMAKE_SOURCE_DIR})
