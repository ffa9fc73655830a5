// The one emulated machine and its reset.
#include "machine/machine.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/keyboard.h"
#include "machine/memory_budget.h"
#include "machine/text_display.h"

namespace talyx {
namespace {

// A fresh machine; plane, when given, is the graphics plane's memory to use again (cleared).
Pc98 fresh_machine(std::vector<std::uint8_t> plane = {}) {
    if (plane.size() == static_cast<std::size_t>(gfx_width * gfx_height)) std::memset(plane.data(), 0, plane.size());
    else plane.assign(static_cast<std::size_t>(gfx_width * gfx_height), 0);
    Pc98 m{.gfx = {.pixel = std::move(plane)}};
    for (TextPage& page : m.text.page) {  // the screen DOS leaves: blanks in white
        page.code.fill(0x20);
        page.attr.fill(m.text.startup_attr);
    }
    set_system_fkeys(m.kb);
    m.mem_budget = memory_budget_from_env(std::getenv("TALYX_MEMORY"));
    return m;
}

}  // namespace

Pc98& pc98() {
    static Pc98 machine = fresh_machine();
    return machine;
}

// The plane's 256 KB are cleared where they are, not asked of the system again (a test session or a fuzz
// input starts with a reset).
void reset_pc98() { pc98() = fresh_machine(std::move(pc98().gfx.pixel)); }

}  // namespace talyx
