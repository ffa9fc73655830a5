// The one emulated machine and its reset.
#include "machine/machine.h"

#include <cstdlib>
#include <string>

#include "machine/keyboard.h"
#include "machine/memory_budget.h"
#include "machine/text_display.h"

namespace talyx {
namespace {

Pc98 fresh_machine() {
    Pc98 m;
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

void reset_pc98() { pc98() = fresh_machine(); }

}  // namespace talyx
