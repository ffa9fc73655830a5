#pragma once
// Where the program finds its own files (the site configuration, the help file): the places each is
// looked for, in order, and the first of them that exists. One lookup, so that every reader and the
// installation agree on the places.
#include <string>
#include <vector>

namespace talyx {

enum class OwnFile {
    site_config,  // program_dir + name + ".INI", [installed: shared], else home_dir + "DEVEVA.INI"
    help          // home_dir + name + ".HLP", else program_dir + name + ".HLP", [installed: shared]
};

// The DOS paths where the file is looked for, in the order they are tried. For an installed program
// the executable's directory and then its ../share/talyx come after program_dir: the first of them that
// holds the file is among the places (mapped read-only when no drive holds it), the others are not.
std::vector<std::string> own_file_places(OwnFile file);
// The first of those places that holds the file; empty when none does.
std::string find_own_file(OwnFile file);

}  // namespace talyx
