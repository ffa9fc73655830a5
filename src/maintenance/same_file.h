#pragma once
// Whether two DOS paths name one host file (two drive letters may map one directory).
#include <string_view>

namespace talyx {

bool same_host_file(std::string_view a, std::string_view b);

}  // namespace talyx
