#pragma once
// A fresh machine for the key, menu and message-box tests, with keys queued before the code under test
// reads them and the screen read back as UTF-8.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "machine/keyboard.h"
#include "machine/machine_services.h"
#include "machine/time_of_day.h"
#include "support/session.h"
#include "text/sjis.h"
#include "ui/list_block.h"
#include "ui/screen.h"

namespace talyx::test {

struct Press {
    std::uint8_t scan;
    std::uint8_t ch;
    std::uint8_t shift = 0;
};

inline const Press k_return{scan::ret, 0x0D}, k_escape{scan::esc, 0x1B}, k_up{scan::up, 0}, k_down{scan::down, 0},
    k_left{scan::left, 0}, k_right{scan::right, 0};
inline Press k_char(char c) { return {scan::none, static_cast<std::uint8_t>(c)}; }

inline void press_all(const std::vector<Press>& keys) {
    for (const Press& p : keys) key_press(p.scan, p.ch, p.shift);
}

// A programmable key's 16-byte string, zero-filled after the text (cut at 16 bytes).
inline std::array<std::uint8_t, 16> key_string(std::string_view text) {
    std::array<std::uint8_t, 16> a{};
    for (std::size_t i = 0; i < text.size() && i < 16; ++i) a[i] = static_cast<std::uint8_t>(text[i]);
    return a;
}

// A list block of the items: the unused slot 0, the items and the closing empty item.
inline ListBlock list_block(const std::vector<std::string>& items) {
    ListBlock b{""};
    b.insert(b.end(), items.begin(), items.end());
    b.push_back("");
    return b;
}

inline std::int64_t virtual_ms() {
    TimeOfDay t = time_of_day();
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL + t.hundredths * 10LL;
}

class KeysTest : public ::testing::Test {
protected:
    void SetUp() override { start_screen_session(); }
};

}  // namespace talyx::test
