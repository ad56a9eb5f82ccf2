// hamsim: heat, air and moisture simulation of a building. Takes no
// arguments; the run is described by "t.dat" in the working directory.

#include <iostream>

#include "run/program.h"

int main() { return hamsim::RunProgram(std::cout, std::cerr); }
