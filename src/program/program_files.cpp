#include "program/program_files.h"

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "program/program_state.h"

namespace talyx {

std::string own_file_path(std::string_view extension) {
    const std::string name = program().program_name + std::string(extension);
    const std::string beside = program().program_dir + name;
    if (file_exists(beside)) return beside;
    // An installed program's shared files; every other run looks only in program_dir.
    return program().installed ? dos_shared_program_file(name) : std::string();
}

std::string site_config_path() {
    std::string path = own_file_path(".INI");
    return path.empty() ? program().home_dir + "DEVEVA.INI" : path;
}

std::string help_file_path() {
    const std::string first = program().home_dir + program().program_name + ".HLP";
    return file_exists(first) ? first : own_file_path(".HLP");
}

}  // namespace talyx
