// Entry point of the console program kaltor: kaltor [inputfile].
#include "kaltor/kaltor.h"

int main(int argc, char **argv)
{
    return kaltor_main(argc, argv);
}
