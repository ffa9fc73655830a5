// TALYX: the program entry.
#include "shell/program_main.h"

int main(int argc, char** argv) { return talyx::program_main(argc, argv); }
