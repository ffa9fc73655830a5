#pragma once
// The items of the program's command line, split at blanks as the system gives them.
#include <string>

namespace talyx {

int param_count();
std::string param_item(int n);
void set_command_line(int argc, char** argv);  // the host's arguments, converted to Shift-JIS

}  // namespace talyx
