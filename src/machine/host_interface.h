#pragma once
// The host under the emulated machine: one small record of operations (the headless host, the terminal).
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/machine_services.h"
#include "machine/time_of_day.h"

namespace talyx {

// The host: one small record of operations. The emulation calls it; nothing else does.
struct Host {
    const char* name;
    void (*take)();                  // take the host terminal over
    void (*give_back)();             // hand it back (end, child program, suspend)
    void (*present)();               // show the current state of pc98() (only what changed)
    void (*wait_input)(int max_ms);  // wait for keys and press them (key_press, key_type_burst)
    void (*poll_input)();            // press keys already typed, without waiting
    void (*now)(TimeOfDay& time, DateOfDay& date);
    void (*sleep_ms)(int ms);
    void (*bell)(bool on);
    // Runs a command line through the command interpreter (an empty line: the interpreter itself,
    // interactively) in the host directory host_dir (empty: the program's own), with the console handed
    // over; returns its exit status. wait_key: a host that hands its terminal over waits for a key there
    // after the command and presses it into the emulated keyboard, so that the program's own key wait
    // after the command takes it.
    int (*run_child)(const std::string& command_line, const std::string& host_dir, bool wait_key);
    void (*front_end_command)(std::uint16_t ax);  // tell a configured front-end command the new mode
    bool (*printer_ready)();
    void (*printer_send)(std::string_view bytes);
    void (*printer_close)();
};

void set_host(const Host* host);
// The host set last; before any, a quiet host with no keys, no output and a clock standing at 12:00.
const Host& host();

}  // namespace talyx
