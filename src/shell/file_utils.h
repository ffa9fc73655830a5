/*
 * Declares disk helpers and a number-to-text function; delete, rename and copy hand back success
 * in a bool the caller supplies, and the first two return an int as well.
 */
#pragma once
// File operations the jobs share.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

std::string change_extension(std::string_view path, std::string_view extension);
std::int32_t file_size(std::string_view path);
std::int32_t cluster_size(std::string_view path);
void make_directory(std::string_view path);
int delete_file(std::string_view path, bool& ok);
int rename_file(std::string_view old_path, std::string_view new_path, bool& ok);
void copy_file(std::string_view source, std::string_view destination, bool& ok);
std::string number_text(std::int32_t value, int width);

}  // namespace talyx
