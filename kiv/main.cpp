// Entry point of the console program kiv: kiv kiv.in.
#include "kiv/kiv.h"

int main(int argc, char **argv)
{
  return KivMain(argc, argv);
}
