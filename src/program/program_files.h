#pragma once
// Where the program finds its own files (the site configuration, the help file): the places each is
// looked for, in order, and the first of them that exists. One lookup, so that every reader and the
// installation agree on the places.
#include <string>
#include <vector>

namespace talyx {

enum class OwnFile {
    site_config,  // program_dir + name + ".INI", else home_dir + "DEVEVA.INI"
    help          // home_dir + name + ".HLP", else program_dir + name + ".HLP"
};

// The DOS paths where the file is looked for, in the order they are tried.
std::vector<std::string> own_file_places(OwnFile file);
// The first of those places that holds the file; empty when none does.
std::string find_own_file(OwnFile file);

}  // namespace talyx
