#pragma once
// The message box on the message row.
#include <string_view>

namespace talyx {

// The modes of a message box (and of show_error): a notice of about a second, a box left open while work
// goes on, and (any other value) a box that waits for a key.
inline constexpr char box_notice = 'W';
inline constexpr char box_left_open = 'R';
inline constexpr char box_wait_key = 'K';

// key: 'W' a notice of about a second, 'R' left open, anything else waits for a key (returned in key).
void message_box(std::string_view text, char& key);
void close_message_box();

}  // namespace talyx
