#pragma once
// The item attribute editors of the design menus (new design and design change): one list of the items
// per rule, each editing a working copy of the attribute strings that f10 or SHIFT+RETURN commits and
// ESC drops. Each returns at once while the definition has no items.
namespace talyx {

// Input mode per item: f1 normal, f2 romaji to kanji, f3 kana to kanji, f4 romaji to katakana.
void edit_input_modes();
// Allowed characters per item, typed into a field (f1-f3 type "0123456789", "ABCDEF" and "-*/+=").
void edit_allowed_characters();
// Warning sound per item: f1 on, f2 off.
void edit_warning_sounds();
// Conditional jump per item, typed into a field ("12:10/3:11").
void edit_jumps();

}  // namespace talyx
