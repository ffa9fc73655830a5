// The cross tabulation's settings script, read back from the work file line by line as the job reads it:
// any contents are accepted or refused, never a crash, and every accepted set keeps to the rules the
// tables rely on (items within the definition, methods 1-5, at most 19 entries, a summary entry only
// last, a usable class step).
#include "tabulation/cross_script.h"

#include <cmath>

#include "dos/dos_files.h"
#include "fuzz/fuzz_support.h"

using namespace talyx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_input(0);
    // The first byte chooses the definition's item count (1 to 256); the rest is the script.
    const int item_count = size > 0 ? data[0] + 1 : 1;
    fuzz::put_file("WORK.$$$", size > 0 ? fuzz::bytes_of(data + 1, size - 1) : std::string());
    DosFile f;
    if (file_open(f, "C:\\WORK.$$$", OpenMode::read) != io::ok) fuzz::fail("the script cannot be opened");
    std::vector<std::string> lines;
    for (std::string line;;) {
        const int status = file_read_line(f, line);
        if (status == io::read_past_end) break;
        if (status != io::ok) fuzz::fail("a line of the script cannot be read");
        lines.push_back(line);
    }
    close_quietly(f);
    std::vector<CrossSet> sets;
    if (!parse_cross_script(lines, item_count, sets)) return 0;
    for (const CrossSet& set : sets) {
        fuzz::check(!set.entries.empty() && set.entries.size() <= cross_max_entries, "a set's entry count");
        fuzz::check(axis_count(set) >= 1, "a set without axes");
        for (std::size_t i = 0; i < set.entries.size(); ++i) {
            const CrossEntry& e = set.entries[i];
            fuzz::check(e.item >= 1 && e.item <= item_count, "an item outside the definition");
            fuzz::check(e.method >= 1 && e.method <= 5, "a method outside 1-5");
            if (e.method == cross_method::summary)
                fuzz::check(i + 1 == set.entries.size() && set.has_summary, "a summary entry that is not last");
            if (e.method == cross_method::classes)
                fuzz::check(e.step != 0 && std::isfinite(e.step), "a class step of 0 or no number");
        }
    }
    return 0;
}
