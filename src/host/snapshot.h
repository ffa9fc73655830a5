#pragma once
// Snapshots: the shown text page as UTF-8 lines, the form the headless host appends to TALYX_SNAP.
#include <string>

namespace talyx {

// One row (1-25) of the shown page as UTF-8: a double-width character once, secret cells (attribute
// bit 0 clear) and code 0 as blanks, a right half without its left half as a blank, trailing blanks
// removed.
std::string snapshot_row(int row);
// The attributes of a row as 80 pairs of hexadecimal digits.
std::string snapshot_row_attrs(int row);
// A whole snapshot: "=== snap N lines=L ===" and the L displayed rows (20 or 25), each line ending in
// "\n"; with attrs every text line is followed by "@" and its attribute pairs.
std::string snapshot_text(int number, bool attrs);

}  // namespace talyx
