# vexa_simfiles uses the sorting routines of the numerical library and stays
# free of the GUI library.
target_link_libraries(vexa_simfiles PUBLIC vexa_numerics)
