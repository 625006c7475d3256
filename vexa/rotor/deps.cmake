# Further link dependencies of vexa_rotor: the simulation-file reader and
# writer, and the symmetric eigen-solver of the numerical routines.
target_link_libraries(vexa_rotor PUBLIC vexa_simfiles vexa_numerics)
