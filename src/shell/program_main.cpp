#include "shell/program_main.h"

namespace talyx {

int program_main(int, char**) { return 0; }

}  // namespace talyx
