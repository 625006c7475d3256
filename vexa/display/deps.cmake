# Further link dependencies of vexa_display: the splines and smoothing of the
# numerical library, and the shell's main window for repaints and status texts
# (the view builder and reader themselves open no window).
target_link_libraries(vexa_display PUBLIC vexa_numerics)
if(TARGET vexa_shell)
  target_link_libraries(vexa_display PUBLIC vexa_shell platform_gui)
endif()
