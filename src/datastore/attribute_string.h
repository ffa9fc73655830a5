#pragma once
// The parts of an item's attribute string, as the definition file stores one per item (the design
// screens, the entry screen, printing, tabulation and the CSV jobs read and change them).
//
// An attribute string: 01h, the warning-sound flag ("B" on, a blank off), 02h, the input mode ("N", "R",
// "K" or "h"), then bracketed parts found by searching for their bytes: allowed characters between 06h
// and 07h, the jump specification between 08h and 09h, and the CSV flag digit after 0Ah.
#include <string>
#include <string_view>

namespace talyx {

inline constexpr int max_attribute_length = 35;  // what the design screens let an attribute string grow to
inline constexpr char sound_on = 'B';
inline constexpr char sound_off = ' ';

// The attribute string of a new item: no warning sound, normal input, no allowed list, no jump.
const std::string& default_attribute();
// The attribute string a new design gives its item 1: the default with the warning sound on.
const std::string& first_item_attribute();

// The head of an attribute string: its leading bytes before the first bracket byte (06h-0Ah), at most 4.
// In a well-formed string it is 01h, the flag, 02h and the mode.
std::string_view attribute_head(std::string_view attr);
// The warning-sound flag (second byte of the head); a blank when the head is shorter.
char warning_flag(std::string_view attr);
bool sounds_warning(std::string_view attr);
// The input mode (fourth byte of the head); 0 when the head is shorter.
char input_mode_of(std::string_view attr);
// The text between the first 06h and the next 07h after it; empty without both.
std::string allowed_characters(std::string_view attr);
// The text between the first 08h and the next 09h after it; empty without both.
std::string jump_specification(std::string_view attr);
// The byte after the first 0Ah (a digit "0" to "3"); 0 when there is none.
char csv_flag(std::string_view attr);

// Replacements: each changes only its own byte or bracket. A head shorter than 4 bytes is completed
// with the default's bytes first (so 01h and 02h are never missing afterwards); a missing bracket is
// appended at the end of the string (a lone opening byte without its closing one is dropped first).
std::string with_warning_flag(std::string_view attr, char flag);
std::string with_input_mode(std::string_view attr, char mode);
std::string with_allowed_characters(std::string_view attr, std::string_view allowed);
std::string with_jump_specification(std::string_view attr, std::string_view spec);
std::string with_csv_flag(std::string_view attr, char flag);

// True when every byte of value occurs in allowed; an empty allowed list allows anything.
bool characters_allowed(std::string_view value, std::string_view allowed);

// The item a conditional jump leads to from value, or 0 for none. Clauses are separated by "/"; each is
// a character set, ":" and an item number (read in decimal, not a number = 0). The first clause whose
// set holds the first byte of value and whose target lies in 1..item_count wins. An empty value and
// clauses without ":" never match.
int jump_target(std::string_view spec, std::string_view value, int item_count);

}  // namespace talyx
