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

// Edits the data set's base name (8 bytes, stored upper-cased). A name with a drive, a directory, an
// extension or characters the drives cannot take is refused with a one-second notice and offered again;
// an empty entry empties the name. ESC keeps the old name.
void edit_file_name(std::string& file_name);

}  // namespace talyx
