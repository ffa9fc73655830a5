// The environment file TALYX.DEF: any contents read into settings that survive a save and a read
// unchanged, and a second save writes the same bytes as the first.
#include "fuzz/fuzz_support.h"
#include "program/environment.h"
#include "program/program_state.h"

using namespace talyx;

namespace {

struct Settings {
    Environment env;
    std::string target;
    bool operator==(const Settings& o) const {
        return env.data_dir == o.env.data_dir && env.cushion_length == o.env.cushion_length &&
               env.work_file == o.env.work_file && env.entry_background == o.env.entry_background &&
               env.separator == o.env.separator && target == o.target;
    }
};

Settings settings_now() { return {program().env, program().current_target}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_input();
    fuzz::put_file("PROG/TALYX.DEF", fuzz::bytes_of(data, size));
    read_environment();
    const Settings first = settings_now();
    write_environment();
    const std::string saved = fuzz::get_file("PROG/TALYX.DEF");
    fuzz::check(!saved.empty(), "the settings were not saved");
    read_environment();
    fuzz::check(settings_now() == first, "the settings changed through a save and a read");
    write_environment();
    fuzz::check(fuzz::get_file("PROG/TALYX.DEF") == saved, "a second save wrote other bytes");
    return 0;
}
