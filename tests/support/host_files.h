#pragma once
// Host files and folders for test fixtures: fresh temporary directories, and whole files as bytes
// (Shift-JIS stays Shift-JIS).
#include <filesystem>
#include <string>
#include <vector>

namespace talyx::test {

// A new, empty directory under the system's temporary directory, named prefix-XXXXXX; an empty path
// when none can be made.
std::filesystem::path make_temp_dir(const std::string& prefix);
// Writes the bytes as the whole file, making the folders on the way.
void write_host_file(const std::filesystem::path& file, const std::string& bytes);
std::string read_host_file(const std::filesystem::path& file);  // empty when missing
// The names in a host directory, sorted.
std::vector<std::string> host_names(const std::filesystem::path& dir);

}  // namespace talyx::test
