#pragma once
// The keys of the window as PC-98 keys: a pure table from SDL's scan codes and modifiers to the presses
// of the emulated keyboard, with the terminal's mapping (docs/HOST.md, "Key table"). Printable keys
// arrive as text input instead (window_text_keys), so that nothing is typed twice.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#ifdef TALYX_WITH_SDL2
#include <SDL.h>
#endif

namespace talyx {

// What a key of the window does.
enum class WindowKeyKind {
    none,       // nothing (a printable key: its text comes as text input; a key the program has no use for)
    press,      // key_press (scan, ch, shift)
    screenshot  // Print Screen or SHIFT+F12: a PNG of the screen
};

struct WindowKey {
    WindowKeyKind kind = WindowKeyKind::none;
    std::uint8_t scan = 0, ch = 0, shift = 0;
    friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

// A text input's characters as presses: ASCII one key each (a blank is SPACE), a run of other
// characters one burst of Shift-JIS (CP932). dropped counts the characters without a Shift-JIS code.
struct WindowText {
    bool burst = false;
    std::uint8_t scan = 0, ch = 0;
    std::string sjis;
};
std::vector<WindowText> window_text_keys(std::string_view utf8, int& dropped);

#ifdef TALYX_WITH_SDL2
WindowKey window_key(SDL_Scancode scancode, std::uint16_t modifiers);
#endif

}  // namespace talyx
