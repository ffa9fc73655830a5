// talyx-verify: the verified double entry of the current target, a program beside talyx.
#include "shell/program_main.h"

int main(int argc, char** argv) { return talyx::verify_program_main(argc, argv); }
