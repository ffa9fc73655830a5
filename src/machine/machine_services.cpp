// Time, buzzer, the input front end and the printer port of the emulated machine.
#include "machine/machine_services.h"

#include <cstdlib>
#include <string>

#include "machine/host_interface.h"
#include "machine/machine.h"
#include "machine/time_of_day.h"

namespace talyx {

TimeOfDay time_of_day() {
    TimeOfDay time;
    DateOfDay date;
    host().now(time, date);
    return time;
}

DateOfDay date_of_day() {
    TimeOfDay time;
    DateOfDay date;
    host().now(time, date);
    return date;
}

void delay_ms(int ms) {
    if (ms <= 0) return;
    host().present();
    host().sleep_ms(ms);
}

// TALYX_BELL=off keeps the buzzer silent: the host's bell is never rung (switch-ons are still counted).
bool bell_silenced() {
    const char* bell = std::getenv("TALYX_BELL");
    return bell != nullptr && std::string(bell) == "off";
}

void buzzer(bool on) {
    if (on && !pc98().buzzer_on) ++pc98().beeps;
    pc98().buzzer_on = on;
    if (!bell_silenced()) host().bell(on);
}

void front_end_call(int interrupt_number, std::uint16_t ax) {
    pc98().front_end_calls.emplace_back(interrupt_number, ax);
    host().front_end_command(ax);
}

bool front_end_present(int) {
    const char* fep = std::getenv("TALYX_FEP");
    return fep == nullptr || std::string(fep) != "absent";
}

bool printer_ready() { return host().printer_ready(); }
void printer_send(std::string_view bytes) { host().printer_send(bytes); }
void printer_close() { host().printer_close(); }

}  // namespace talyx
