// Where the program's own files are looked for.
#include "program/program_files.h"

#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "program/program_state.h"

namespace talyx {

std::vector<std::string> own_file_places(OwnFile file) {
    const ProgramState& p = program();
    const bool ini = file == OwnFile::site_config;
    const std::string name = p.program_name + (ini ? ".INI" : ".HLP");
    std::vector<std::string> places;
    if (!ini) places.push_back(p.home_dir + name);
    places.push_back(p.program_dir + name);
    // An installed program's shared files; every other run looks only in program_dir and home_dir.
    if (p.installed) {
        std::string shared = dos_shared_program_file(name);
        if (!shared.empty()) places.push_back(std::move(shared));
    }
    if (ini) places.push_back(p.home_dir + "DEVEVA.INI");
    return places;
}

std::string find_own_file(OwnFile file) {
    for (const std::string& place : own_file_places(file))
        if (file_exists(place)) return place;
    return {};
}

}  // namespace talyx
