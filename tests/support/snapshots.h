#pragma once
// Readers of snapshot text (as the headless host writes it, UTF-8): its rows, the rows and attribute
// lines of a snapshot taken with attributes, and a search for shown text.
#include <string>
#include <vector>

namespace talyx::test {

// The rows of one snapshot (the header line left out).
std::vector<std::string> snap_rows(const std::string& snap);

// A snapshot taken with attributes (TALYX_SNAP_ATTRS): each text row followed by its attribute line,
// which holds two hex digits per column after one leading character.
struct AttrSnap {
    std::vector<std::string> lines;
    int rows() const { return static_cast<int>(lines.size() / 2); }
    const std::string& text(int row) const { return lines[static_cast<std::size_t>(2 * (row - 1))]; }
    std::string attr(int col, int row) const {
        return lines[static_cast<std::size_t>(2 * (row - 1) + 1)].substr(static_cast<std::size_t>(1 + 2 * (col - 1)),
                                                                         2);
    }
};
// Every snapshot of a run, read with attributes.
std::vector<AttrSnap> attr_snaps(const std::vector<std::string>& snaps);

// True when the snapshot (or any shown text) holds the text anywhere.
inline bool shows(const std::string& snap, const std::string& text) { return snap.find(text) != std::string::npos; }

}  // namespace talyx::test
