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
// 0 when done, else the system's error code.
[[nodiscard]] int delete_file(std::string_view path);
[[nodiscard]] int rename_file(std::string_view old_path, std::string_view new_path);
[[nodiscard]] bool copy_file(std::string_view source, std::string_view destination);

// Path pieces, keeping double-width characters whole: the directory up to and including its last "\"
// (or the drive's ":"), and the name after it.
std::string directory_part(std::string_view path);
std::string name_part(std::string_view path);
// The drive letter of a full path as a text of one byte, as messages name a drive (empty for an empty path).
std::string drive_letter_of(std::string_view path);
// The path with a "\" at its end: unchanged when it is empty or ends in one (not the second byte of a
// double-width character) already.
std::string with_final_backslash(std::string_view path);
// Moves a finished file over destination (which may exist) so that destination holds either its old or
// its new content at every moment; the source is gone afterwards. The finished file is synced to the disk
// before the move and the directory after it, so the same holds after a power loss. 0 or the system's
// error code (a read-only or directory destination is refused; a failed sync of the file moves nothing).
// Every replacement of a whole file goes through here.
int replace_file(std::string_view finished, std::string_view destination);
// A file name in directory (which ends in "\") that does not exist yet, for a file written beside another.
std::string spare_name(std::string_view directory);

}  // namespace talyx
