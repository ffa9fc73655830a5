#pragma once
// The terminal's input bytes as PC-98 keys. One table of escape sequences covers the forms that xterm,
// VTE, kitty (CSI u), tmux, GNU screen and the Linux console send, with xterm's modifier parameter and
// modifyOtherKeys; control bytes and UTF-8 text are handled beside it. Pure: no I/O.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

// One decoded key: a key press (scan code, character, shift state as key_press takes them) or a burst
// of Shift-JIS text from the input method. dropped counts characters that had no Shift-JIS code.
struct TermKey {
    bool burst = false;
    std::uint8_t scan = 0;
    std::uint8_t ch = 0;
    std::uint8_t shift = 0;
    std::string sjis;
    int dropped = 0;
};

// Bytes of an escape sequence or UTF-8 character whose end has not arrived yet.
struct InputDecoder {
    std::string pending;
    bool dropping = false;  // the parameter bytes after a sequence too long for any key are being dropped
};

// Decodes bytes; complete keys are appended to out. An unfinished sequence at the end stays pending.
void decode_input(InputDecoder& decoder, std::string_view bytes, std::vector<TermKey>& out);
// The Esc timeout passed with bytes pending: a lone Esc is the ESC key, a cut-off UTF-8 character is
// dropped (counted in dropped), a cut-off sequence is the ESC key followed by its bytes as text.
void decode_flush(InputDecoder& decoder, std::vector<TermKey>& out);
inline bool decoder_waiting(const InputDecoder& decoder) { return !decoder.pending.empty(); }

// A key as one line of the key log: "scan=1C ch=0D shift=00" or "burst=B1B2 dropped=0".
std::string key_log_line(const TermKey& key);

}  // namespace talyx
