// The site configuration (TALYX.INI, DEVEVA.INI): any contents are read line by line into the settings,
// never a crash; the values stay in their ranges, and the child list read alone is the same list.
#include "program/site_config.h"

#include "fuzz/fuzz_support.h"
#include "program/program_state.h"

using namespace talyx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_input(0);
    reset_site_config();
    read_site_config_text(fuzz::bytes_of(data, size));
    const SiteConfig& s = program().site;
    SiteConfig::Children alone;
    read_child_list_text(fuzz::bytes_of(data, size), alone);
    fuzz::check(alone == s.children, "the child list read alone differs from the list of the whole reading");
    fuzz::check(s.children.size() <= 15, "more than 15 child programs");
    for (const std::string& code : s.pcode) fuzz::check(code.size() <= 16, "a printer code longer than 16 bytes");
    return 0;
}
