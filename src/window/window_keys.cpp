// The key table of the window.
#include "window/window_keys.h"

#include "machine/keyboard.h"
#include "text/sjis.h"

namespace talyx {

// Walks the UTF-8 bytes once, splitting them at the border between ASCII and the rest. "aあい b"
// gives four entries: the key a, one burst of four Shift-JIS bytes, SPACE, and the key b.
std::vector<WindowText> window_text_keys(std::string_view utf8, int& dropped) {
    std::vector<WindowText> out;
    dropped = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            // Control bytes and 0x7F are skipped without counting as dropped; RETURN, TAB and BS
            // come from window_key instead.
            if (b >= 0x20 && b < 0x7F)
                out.push_back(b == 0x20 ? WindowText{false, scan::space, 0x20, {}}
                                        : WindowText{false, scan::none, b, {}});
            ++i;
            continue;
        }
        // Every byte of a multi-byte UTF-8 character is 0x80 or above, so the run ends between
        // characters and never inside one.
        std::size_t end = i;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
        int lost = 0;
        WindowText burst{true, 0, 0, utf8_to_sjis(utf8.substr(i, end - i), lost)};
        dropped += lost;
        // A run that converts to nothing adds no entry, but its losses are already in dropped.
        if (!burst.sjis.empty()) out.push_back(std::move(burst));
        i = end;
    }
    return out;
}

#ifdef TALYX_WITH_SDL2
namespace {

WindowKey press(std::uint8_t scan_code, std::uint8_t ch, std::uint8_t shift) {
    return {WindowKeyKind::press, scan_code, ch, shift};
}

}  // namespace

// The order of the tests matters: SHIFT+F12 must be caught as a screenshot before F12 becomes a
// function key, and the CTRL letters are settled before the switch.
WindowKey window_key(SDL_Scancode sc, std::uint16_t mod) {
    const bool shift = (mod & KMOD_SHIFT) != 0, ctrl = (mod & KMOD_CTRL) != 0;
    // SHIFT and CTRL ride on the special keys, as xterm's modifier parameter has them on a terminal.
    const std::uint8_t s = static_cast<std::uint8_t>((shift ? shift_bit : 0) | (ctrl ? ctrl_bit : 0));
    if (sc == SDL_SCANCODE_PRINTSCREEN || (sc == SDL_SCANCODE_F12 && shift)) return {WindowKeyKind::screenshot};
    // Both ranges are consecutive, so the offset carries over: F3 is f1 + 2.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return press(static_cast<std::uint8_t>(scan::f1 + (sc - SDL_SCANCODE_F1)), 0, s);
    // F11 and F12 are SHIFT+f1 and SHIFT+f2, as the terminals that send them for those keys have them.
    if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12)
        return press(static_cast<std::uint8_t>(scan::f1 + (sc - SDL_SCANCODE_F11)), 0,
                     static_cast<std::uint8_t>(s | shift_bit));
    // CTRL+letters; CTRL+H, I and M are BS, TAB and RETURN, CTRL+J SHIFT+RETURN, as on a terminal.
    if (ctrl && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        // The letter's place in the alphabet is its control code: C gives 3, Z gives 26. The four
        // codes below that stand for keys of their own pass a fixed shift state instead of s, so
        // CTRL does not show on them.
        const auto letter = static_cast<std::uint8_t>(sc - SDL_SCANCODE_A + 1);
        if (letter == 0x08) return press(scan::bs, 0x08, 0);
        if (letter == 0x09) return press(scan::tab, 0x09, 0);
        if (letter == 0x0A) return press(scan::ret, 0x0D, shift_bit);
        if (letter == 0x0D) return press(scan::ret, 0x0D, 0);
        return press(scan::none, letter, s);
    }
    switch (sc) {
        // The names run opposite: ROLL UP moves the text up and so shows what follows, which is
        // Page Down's task.
        case SDL_SCANCODE_PAGEDOWN: return press(scan::roll_up, 0, s);
        case SDL_SCANCODE_PAGEUP: return press(scan::roll_down, 0, s);
        case SDL_SCANCODE_INSERT: return press(scan::ins, 0, s);
        case SDL_SCANCODE_DELETE: return press(scan::del, 0, s);
        case SDL_SCANCODE_UP: return press(scan::up, 0, s);
        case SDL_SCANCODE_LEFT: return press(scan::left, 0, s);
        case SDL_SCANCODE_RIGHT: return press(scan::right, 0, s);
        case SDL_SCANCODE_DOWN: return press(scan::down, 0, s);
        case SDL_SCANCODE_HOME: return press(scan::home, 0, s);
        case SDL_SCANCODE_END: return press(scan::help, 0, s);
        case SDL_SCANCODE_BACKSPACE: return press(scan::bs, 0x08, 0);
        case SDL_SCANCODE_TAB: return press(scan::tab, 0x09, s);
        case SDL_SCANCODE_ESCAPE: return press(scan::esc, 0x1B, 0);
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER: return press(scan::ret, 0x0D, s);
        // Kind none. Letters without CTRL, digits and signs end here, and their characters come
        // through window_text_keys.
        default: return {};
    }
}
#endif

}  // namespace talyx
