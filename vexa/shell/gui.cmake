# The GUI part of the shell (main window, dialogs, palette) and the program
# vexa itself. Built once the platform layer's GUI part exists.
if(TARGET platform_gui)
  add_library(vexa_shell STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/links.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/main_window.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/main_proc.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/commands.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/message_windows.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/palette.cpp
  )
  target_include_directories(vexa_shell PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(vexa_shell PUBLIC vexa_shell_core vexa_records vexa_resources platform_gui platform_core)

  # The program. connect.cpp joins the subsystems to the main window's links;
  # their libraries are added here as they connect.
  add_executable(vexa
    ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/connect.cpp
  )
  target_link_libraries(vexa PRIVATE vexa_shell vexa_simfiles vexa_simulation vexa_rotor vexa_opseq)
  set_target_properties(vexa PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
