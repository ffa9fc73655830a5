#pragma once
// Paths as the program's jobs use them: expansion to a full path and the existence and drive checks.
#include <string>
#include <string_view>

namespace talyx {

std::string expand_path(std::string_view path);
bool file_exists(std::string_view path);
bool dir_exists(std::string_view path);
int drive_state(std::string_view path);

}  // namespace talyx
