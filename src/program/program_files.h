#pragma once
// Where the program finds its own files besides the environment file: the site configuration and the
// help file. One lookup for every reader and copier of them.
#include <string>
#include <string_view>

namespace talyx {

// program_dir + program_name + extension (".INI", ".HLP") when it exists; else, for an installed
// program, the same name in the executable's directory or its ../share/talyx (mapped read-only when
// found there); empty when none holds it.
std::string own_file_path(std::string_view extension);

// The site configuration: own_file_path (".INI"), else home_dir + "DEVEVA.INI" (which may not exist).
std::string site_config_path();

// The help file: home_dir + program_name + ".HLP", else own_file_path (".HLP"); empty when none exists.
std::string help_file_path();

}  // namespace talyx
