// Where the program's own files are looked for.
#include "program/program_files.h"

#include "dos/path_utils.h"
#include "program/program_state.h"

namespace talyx {

std::vector<std::string> own_file_places(OwnFile file) {
    const ProgramState& p = program();
    switch (file) {
        case OwnFile::site_config: return {p.program_dir + p.program_name + ".INI", p.home_dir + "DEVEVA.INI"};
        case OwnFile::help: return {p.home_dir + p.program_name + ".HLP", p.program_dir + p.program_name + ".HLP"};
    }
    return {};
}

std::string find_own_file(OwnFile file) {
    for (const std::string& place : own_file_places(file))
        if (file_exists(place)) return place;
    return {};
}

}  // namespace talyx
