#pragma once
// The headless host: keys from a key script, snapshots of the shown page, virtual time. It never
// touches a terminal, so it runs under CI without a tty or standard input.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host_interface.h"

namespace talyx {

// Exit statuses of the headless host.
inline constexpr int exit_keys_ran_out = 124;               // the program waits for a key and the script has none
inline constexpr int exit_bad_key_script = 125;             // TALYX_KEYS cannot be read or does not parse
inline constexpr int exit_host_refused = 125;               // the host asked for cannot run (one line says why)
inline constexpr std::size_t key_script_limit = 16u << 20;  // the longest TALYX_KEYS script read (16 MB)

const Host* headless_host();

// A fresh state: the script is read from TALYX_KEYS when first needed, virtual time is 12:00:00.00 on
// 1 April 1993, no snapshot taken, the default end-of-script behaviour.
void headless_reset();
// Appends key-script text to the keys still to come (in-process tests). False with error when the
// text does not parse; nothing is appended then. TALYX_KEYS is not read once a script was given.
bool headless_add_script(std::string_view utf8, std::string& error);
// Number of script items not yet carried out.
std::size_t headless_items_left();
// Called instead of ending the program when a key is awaited and the script has none left: the
// handler throws (tests that end a screen there) or adds keys with headless_add_script, and the wait
// goes on with them; a handler that returns without adding any ends the program as before.
void headless_on_keys_ran_out(void (*handler)());
// Every snapshot taken so far, in order (also appended to TALYX_SNAP when it is set).
const std::vector<std::string>& headless_snapshots();
// Takes a snapshot now, as <SNAP> does; with TALYX_SNAP_PNG=prefix the composed screen also goes to
// prefix-N.png (N the snapshot's number).
void headless_snap();
// Why TALYX_SNAP_PNG cannot be honoured (the build's library, the fonts), or empty when it can or is unset.
std::string headless_png_refusal();

}  // namespace talyx
