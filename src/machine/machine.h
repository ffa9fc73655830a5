#pragma once
// The emulated PC-9801 and MS-DOS: the machine every screen and file operation of the program runs on.
// Plain data plus free functions. Nothing in here talks to the host directly: the host (headless,
// terminal, ...) sits behind the Host record of operations (machine/host_interface.h), and file
// services map DOS paths onto host directories through the drive map (dos/dos_files.h).
#include <cstdint>
#include <utility>
#include <vector>

#include "machine/graphics_plane.h"
#include "machine/keyboard.h"
#include "machine/text_display.h"

namespace talyx {

// The whole machine.
struct Pc98 {
    TextDisplay text;
    GraphicsPlane gfx;
    Keyboard kb;
    bool buzzer_on = false;
    int beeps = 0;                                               // buzzer switch-ons, for tests
    std::vector<std::pair<int, std::uint16_t>> front_end_calls;  // (interrupt, AX) for tests
    std::int64_t mem_budget = 64LL * 1024 * 1024;
    std::int64_t mem_used = 0;
    std::uint64_t text_generation = 0;  // raised on every change of the shown page
};

Pc98& pc98();
void reset_pc98();  // a fresh machine (tests)

// Marks the shown text page changed (writers of cells call it).
inline void text_touched() { ++pc98().text_generation; }

}  // namespace talyx
