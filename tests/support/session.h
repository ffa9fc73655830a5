#pragma once
// In-process headless sessions for unit tests of screens: a fresh machine on the headless host, keys
// from key-script text, and readers of the shown page. When the code under test waits for a key and
// none is left, NoMoreKeys is thrown, so a test can run a screen until its keys are used up.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace talyx::test {

struct NoMoreKeys : std::runtime_error {
    NoMoreKeys() : std::runtime_error("the key script has no more keys") {}
};

// Resets the machine (cells, keyboard with the system key strings, memory budget, counters) and the
// headless host (virtual time 12:00:00, no keys, no snapshots) and installs it as the host; the
// screen layer starts empty on 25 lines with the default colour slots, clock off, help_page 0.
void start_session();
// start_session, then the program's own function-key strings and a blank screen in the default colours
// of an E1h console, as the program's screens find it after the start-up.
void start_screen_session();
// Appends keys in key-script syntax (docs/TESTING.md), for example "abc<RET><F3>". A script that does
// not parse fails the test.
void push_keys(std::string_view key_script);
// Keys in stages, for a screen that must see the world change between two keys (a disk taken out or put
// in: set_drive_map). The first stage's change is made and its keys are pushed now; whenever the code
// waits for a key and the keys pushed so far have run out, the next stage's change is made and its keys
// are pushed. After the last stage NoMoreKeys is thrown, as without stages.
struct KeyStage {
    std::function<void()> change;  // may be empty
    std::string keys;
};
void push_key_stages(std::vector<KeyStage> stages);
// Runs body until it returns (true) or waits for a key when none is left (false).
bool run_until_keys_run_out(const std::function<void()>& body);
// Appends the keys, runs body on them and gives the snapshots taken meanwhile. The test fails, with
// "<who> wanted more keys", when body still waits for a key after the last one.
std::vector<std::string> snapshots_of_run(std::string_view key_script, const std::function<void()>& body,
                                          const std::string& who);

// The shown page.
std::string row_text(int row);                      // UTF-8, trailing blanks removed (as in snapshots)
std::string row_text(int row, int col, int width);  // the cells col .. col + width - 1, as they are
std::uint8_t attr_at(int col, int row);
std::uint16_t code_at(int col, int row);
int pixel(int x, int y);    // the colour of a point of the graphics plane
std::string screen_text();  // every displayed row, each followed by "\n"
int beeps();
// Snapshots taken by <SNAP> and <SNAPWAIT> in this session.
int snapshot_count();
std::string snapshot(int number);                      // 1-based
std::vector<std::string> snapshots_since(int before);  // those after the first `before`

}  // namespace talyx::test
