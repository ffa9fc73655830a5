// Placeholder until the terminal host exists: no terminal host, so the headless one is used.
#include "console/host_terminal.h"

namespace talyx {

const Host* terminal_host() { return nullptr; }

}  // namespace talyx
