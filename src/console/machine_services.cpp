// Time, buzzer and the input front end of the emulated machine.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "console/host_process.h"
#include "console/platform.h"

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
    const char* command = std::getenv("TALYX_FEP_COMMAND");
    if (command == nullptr || *command == 0) return;
    // The command is split into words at blanks; no shell sees it.
    std::vector<std::string> argv;
    std::istringstream words(command);
    for (std::string word; words >> word;) argv.push_back(word);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(ax));
    argv.emplace_back(hex);
    run_argv(argv, ChildIo::quiet);
}

bool front_end_present(int) {
    const char* fep = std::getenv("TALYX_FEP");
    return fep == nullptr || std::string(fep) != "absent";
}

}  // namespace talyx
