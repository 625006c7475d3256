# Qt-free shell services linked by the GUI and the console programs.
list(APPEND VEXA_SHELL_CORE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui_hooks.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/report.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/debug_log.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/typed_arrays.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/threads.cpp
)
