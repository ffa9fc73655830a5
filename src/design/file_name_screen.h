#pragma once
// The file-name screen of the new design, and the reading of a typed path into its parts.
#include <string>
#include <string_view>

namespace talyx {

// A full path split into its directory (ending in "\"), its base name and its extension (with its ".").
struct PathParts {
    std::string directory, name, extension;
};
PathParts split_path(std::string_view path);

// True when name is a base name the drives can take: 1-8 bytes, no extension, whole characters, none of
// the reserved characters or blanks.
bool valid_base_name(std::string_view name);

// The notice for a file name that holds more than a base name.
const std::string& name_only_notice();

// Edits the data set's base name (8 bytes, stored upper-cased). A name with a drive, a directory, an
// extension or characters the drives cannot take is refused with a one-second notice and offered again;
// an empty entry empties the name. ESC keeps the old name.
void edit_file_name(std::string& file_name);

}  // namespace talyx
