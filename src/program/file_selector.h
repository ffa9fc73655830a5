#pragma once
// The file, directory and drive pickers built on the list menu, and the paged directory listing under them.
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "ui/list_block.h"

namespace talyx {

// Where a page of a listing stopped: the pass (0 = "*.*" for the directories, then one per pattern) and
// the name of the first entry not yet listed. An empty name means the listing is complete (or, given to
// read_directory, that it starts from the beginning).
struct ResumeMarker {
    std::string name;
    int pass = 0;
    DosFindRecord record;  // the search at the stop
    bool empty() const { return name.empty(); }
};

inline constexpr int page_entries = 98;

// Fills list[1..count] (and the closing empty item) with the entries of directory (ending in "\") that
// match patterns (";"-separated, each up to 12 bytes; empty means "*.*"): directories first, then each
// pattern's files in the order the system gives them; "." never. With attribute_mask 10h only
// directories are listed, in every pass. A page holds at most 98 entries; resume then names the 99th and
// the next call goes on from it. count is -1 after a search error other than the end of the matches.
void read_directory(std::string_view directory, std::string_view patterns, std::uint8_t attribute_mask, bool long_form,
                    ListBlock& list, ResumeMarker& resume, int& count);
// One list item: name with its "." in column 9, attribute letter, size, yy-mm-dd hh:mm and, in the long
// form, the first line of the file (directory is where the entry lies, for reading that line).
std::string format_entry(const DosDirEntry& entry, std::string_view directory, bool long_form);
// The file name of a list item: its first 12 bytes as name and extension, trimmed and joined again.
std::string entry_file_name(std::string_view entry);

// Lists the files of pattern's directory (default the data directory) that match its file pattern and
// lets the user page, change drive and directory; name receives the chosen file's full path or stays
// empty (ESC, a drive that is not ready).
void select_file(int top, int columns, std::string_view pattern, std::string& name);
// Walks the directory tree from path; SHIFT+RETURN returns the shown directory (ending in "\") in path,
// ESC leaves path unchanged.
void select_directory(std::string& path, int left, int top);
// Lists the drives A: to the last; ok and letter give the chosen drive when it is ready.
[[nodiscard]] bool select_drive(char& letter, int left, int top);

}  // namespace talyx
