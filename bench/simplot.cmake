# Synthesis of nine sets of 5,000 Voigt lines against the direct sum of their
# profiles in the same run, and the main window's repaint with nine channels
# and nine sets.
add_executable(bench_simplot ${CMAKE_CURRENT_LIST_DIR}/simplot_bench.cpp)
target_link_libraries(bench_simplot PRIVATE vexa_simulation_gui vexa_display_gui vexa_shell platform_test)
target_include_directories(bench_simplot PRIVATE ${CMAKE_SOURCE_DIR})
