# The working set of vexa: the working file and its read finish, the
# working-file dialogs and title bar, start-up initialisation and the
# back-end path file. They join the shell to the display, simulation-file and
# rotor units, so they form a library of their own above vexa_shell.
if(TARGET vexa_shell)
  add_library(vexa_workset STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/working_file.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/work_finish.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/work_dialogs.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/start_up.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/backend_paths.cpp
  )
  target_include_directories(vexa_workset PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(vexa_workset PUBLIC vexa_shell vexa_display vexa_simfiles vexa_rotor platform_gui)
  target_link_libraries(vexa PRIVATE vexa_workset)
endif()
