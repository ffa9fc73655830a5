#pragma once
// The host that runs the program in the user's terminal.
#include "console/platform.h"

namespace talyx {

// The terminal host, or nullptr when it cannot run here.
const Host* terminal_host();

}  // namespace talyx
