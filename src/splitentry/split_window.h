#pragma once
// What the distribution and the merge screens share: their window (3,8)-(76, screen_lines - 3), texts
// written in it and cut at its frame, and the drive prompt's one key.
#include <functional>
#include <string_view>

namespace talyx {

inline constexpr int split_text_col = 6;  // where every text of the window starts

void open_split_window();
void close_split_window();
// put_text at (col, row), cut (whole characters) before the window's right frame (column 76).
void put_in_window(int col, int row, std::string_view text);
// Blanks the characters of columns left..right of rows top..bottom (the frame's lines stay).
void blank_window_cells(int left, int top, int right, int bottom);

// The drive prompt: one key at (col, row), upper-cased, until it is a letter from A to the last drive and
// refused gives false for it (refused shows its own notice). The letter is then written at the cursor's
// place. false on ESC.
[[nodiscard]] bool ask_drive_letter(int col, int row, const std::function<bool(char)>& refused, char& letter);
// The last drive letter (drive_count).
char last_drive_letter();

}  // namespace talyx
