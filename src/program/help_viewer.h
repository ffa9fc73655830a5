#pragma once
// Context help: the help file TALYX.HLP and the help window that HELP opens on the current screen's page.
//
// The help file starts with the page count N (1-100) and N + 1 record numbers, decimal numbers separated
// by blanks or line ends. The file is also read as records of 80 bytes numbered from 0: page p is the
// bytes of records r[p] to r[p + 1] - 1. In a page CR ends a line and LF is ignored; a line keeps its
// first 70 bytes (whole characters), a page its first 100 lines, and a line beginning with "/P" ends the
// page's text. A menu page begins with a line "/MENU", then its title, then its topics, each ending in
// "/" and the number of the page it leads to.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/list_block.h"

namespace talyx {

inline constexpr int help_max_pages = 100;
inline constexpr int help_max_lines = 100;
inline constexpr std::size_t help_line_bytes = 70;
inline constexpr int help_record_bytes = 80;
// The page buffer: a list block of 101 lines of 79 bytes, taken from free memory while help is open.
inline constexpr std::int64_t help_buffer_bytes = 7979;

struct HelpIndex {
    std::string path;  // the help file found
    int count = 0;     // N
    // record[p] for p = 1 .. N + 1: page p is records record[p] .. record[p + 1] - 1.
    std::array<std::int32_t, help_max_pages + 2> record{};
};

// One page as read: lines[1 .. count] (lines[0] unused).
struct HelpPage {
    ListBlock lines = ListBlock(help_max_lines + 2);
    int count = 0;
};

// The index read from the start of a help file of file_size bytes: false for a damaged one (a count
// outside 1-100, a missing or unreadable number, record numbers that decrease or run past the file).
[[nodiscard]] bool parse_help_index(std::string_view head, std::int64_t file_size, HelpIndex& index);
// Splits a page's bytes into its lines.
void split_help_page(std::string_view bytes, HelpPage& page);
// True for a menu page (its first line is "/MENU").
bool is_menu_page(const HelpPage& page);
// The lines of the page before its "/P" line (all of them when it has none).
int help_text_lines(const HelpPage& page);

// Finds the help file and reads its index. A missing file ("ヘルプファイルがみつかりません。") or a
// damaged one ("ヘルプファイルが変です。") is told for a second; the shades are drawn again in any case.
[[nodiscard]] bool load_help_index(HelpIndex& index);
// Reads page (1 .. N) of the file; false when the file cannot be read any more.
[[nodiscard]] bool load_help_page(int page, const HelpIndex& index, HelpPage& buffer);

// The help window on page: nothing for page 0, a page beyond N or a help file that cannot be used (after
// its message); the screen underneath is as it was when help closes.
void show_help(int page);

}  // namespace talyx
