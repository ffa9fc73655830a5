/*
 * Cuts snapshot text into lines and drops the first, so a snapshot with only a header gives no
 * rows.
 */
#include "support/snapshots.h"

#include <sstream>

namespace talyx::test {

std::vector<std::string> snap_rows(const std::string& snap) {
    std::vector<std::string> rows;
    std::istringstream in(snap);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            header = false;
            continue;
        }
        rows.push_back(line);
    }
    return rows;
}

std::vector<AttrSnap> attr_snaps(const std::vector<std::string>& snaps) {
    std::vector<AttrSnap> out;
    // Text and attribute lines stay interleaved, as AttrSnap expects: row 2 is lines[2], its
    // attributes lines[3].
    for (const std::string& s : snaps) out.push_back({snap_rows(s)});
    return out;
}

}  // namespace talyx::test
