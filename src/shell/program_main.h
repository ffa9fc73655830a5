#pragma once

namespace talyx {

// The whole program: start-up, main loop, end. Returns only through program_exit.
int program_main(int argc, char** argv);

}  // namespace talyx
