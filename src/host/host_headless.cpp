// The headless host.
#include "host/host_headless.h"

#include <cstdio>
#include <cstdlib>

#include "host/host_printer.h"
#include "host/host_process.h"
#include "host/key_script.h"
#include "host/png_file.h"
#include "host/screen_image.h"
#include "host/snapshot.h"
#include "machine/host_interface.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/program_services.h"
#include "machine/time_of_day.h"

namespace talyx {
namespace {

// Runs the program on scripted keys and a virtual clock, with snapshots as its visible result. The
// callbacks share one state: the key wait and the job poll take script items in order through the
// index next, while waits and sleeps advance elapsed_ms, from which headless_now computes time and
// date. The script is loaded on first need, unless headless_add_script supplied one earlier. The
// Host table near the end binds the callbacks together.
constexpr std::int64_t ms_per_day = 24LL * 3600 * 1000;
constexpr std::int64_t start_of_day_ms = 12LL * 3600 * 1000;  // 12:00:00
constexpr long reads_before_creep = 100000;                   // time reads in a row, with no wait, before time creeps

struct HeadlessState {
    bool script_given = false;
    std::vector<ScriptItem> items;
    std::size_t next = 0;
    bool snap_at_sleep = false;
    bool snap_each_sleep = false;  // <SNAPWAITS>: until the next wait for a key
    std::string last_sleep_page;   // the page the last of those snapshots showed
    std::vector<std::string> snapshots;
    std::int64_t elapsed_ms = 0;
    long reads_without_wait = 0;
    std::uint64_t job_polls_at_wait = 0;  // the keyboard's job polls when the program last waited for a key
    void (*on_keys_ran_out)() = nullptr;
    ScreenImage png_screen;  // the screen composed for TALYX_SNAP_PNG
};

HeadlessState& state() {
    static HeadlessState s;
    return s;
}

[[noreturn]] void bad_script(const std::string& message) {
    std::fprintf(stderr, "TALYX: key script %s\n", message.c_str());
    program_exit(exit_bad_key_script);
}

void ensure_script() {
    HeadlessState& s = state();
    if (s.script_given) return;
    // Set before the variable is looked up, so an unset or empty TALYX_KEYS counts as an empty
    // script and is not looked up again.
    s.script_given = true;
    const char* path = std::getenv("TALYX_KEYS");
    if (path == nullptr || *path == 0) return;
    // Read with a check of every read: a directory or an unreadable device opens but gives no bytes.
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) bad_script(std::string(path) + ": cannot be read");
    // At most key_script_limit bytes: a script that goes on (a device such as /dev/zero, an endless
    // pipe) is refused instead of filling the memory.
    std::string text;
    char chunk[4096];
    // The size is tested before each read, so the text can pass the limit by at most one chunk.
    // That excess is how the check below tells a longer script from one of exactly the limit.
    for (std::size_t n; text.size() <= key_script_limit && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        text.append(chunk, n);
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) bad_script(std::string(path) + ": cannot be read");
    if (text.size() > key_script_limit) bad_script(std::string(path) + ": is longer than 16 MB");
    std::string error;
    if (!parse_key_script(text, s.items, error)) bad_script(std::string(path) + ": " + error);
}

void append_snapshot_file(const std::string& text) {
    const char* path = std::getenv("TALYX_SNAP");
    if (path == nullptr || *path == 0) return;
    std::FILE* f = std::fopen(path, "ab");
    // A file that cannot be opened costs only a message: the run goes on and the snapshot is still
    // kept in memory.
    if (f == nullptr) {
        std::fprintf(stderr, "TALYX: snapshot file %s cannot be written\n", path);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::string png_prefix() {
    const char* prefix = std::getenv("TALYX_SNAP_PNG");
    return prefix != nullptr ? prefix : "";
}

// The shown screen as prefix-N.png, composed with blinking characters in their visible phase, so that
// the image does not depend on the time.
void write_snapshot_png(int number) {
    const std::string prefix = png_prefix();
    std::string error;
    ScreenFonts* fonts = prefix.empty() ? nullptr : shared_screen_fonts(error);
    if (fonts == nullptr) return;
    compose_screen(state().png_screen, pc98(), *fonts, ComposeOptions{});
    const std::string path = prefix + "-" + std::to_string(number) + ".png";
    if (!write_png_file(path, state().png_screen.image, error))
        std::fprintf(stderr, "TALYX: screenshot %s cannot be written: %s\n", path.c_str(), error.c_str());
}

bool snap_attrs_wanted() {
    const char* v = std::getenv("TALYX_SNAP_ATTRS");
    return v != nullptr && std::string(v) == "1";
}

void press(const ScriptItem& item) {
    if (item.kind == ScriptItemKind::burst) key_type_burst(item.text);
    else key_press(item.scan, item.ch, item.shift);
}

bool is_typing(const ScriptItem& item) {
    return item.kind == ScriptItemKind::key || item.kind == ScriptItemKind::burst;
}

// The handler may add keys (a test that drives the program step by step): the wait then goes on.
void keys_ran_out() {
    if (state().on_keys_ran_out != nullptr) state().on_keys_ran_out();
    if (state().next < state().items.size()) return;
    std::fprintf(stderr, "TALYX: the key script has ended while the program waits for a key\n");
    program_exit(exit_keys_ran_out);
}

// Days since 1970-01-01 to a civil date.
DateOfDay civil_date(std::int64_t days) {
    // Counts days from 1 March of year 0, so that a leap day is the last day of its year. For 8491
    // this gives 727959: era 4, yoe 393, doy 31, mp 1, which is 1 April 1993.
    days += 719468;
    // Division truncates toward zero, so negative day counts are shifted first to round down.
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t doe = days - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March: 0 is March, 9 December, 10 January. January and February therefore
    // belong to the following calendar year, which the year line adds.
    std::int64_t mp = (5 * doy + 2) / 153;
    DateOfDay d;
    d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
    return d;
}

constexpr std::int64_t start_day = 8491;  // 1993-04-01 in days since 1970-01-01

// A script that begins with <SNAPWAIT> arms it at once, so that a notice the program shows during
// start-up, before it first waits for a key, can be seen.
void headless_take() {
    const std::string refusal = headless_png_refusal();
    if (!refusal.empty()) {
        std::fprintf(stderr, "TALYX: TALYX_SNAP_PNG: %s\n", refusal.c_str());
        program_exit(exit_host_refused);
    }
    ensure_script();
    HeadlessState& s = state();
    while (s.next < s.items.size() && s.items[s.next].kind == ScriptItemKind::snap_wait) {
        s.snap_at_sleep = true;
        ++s.next;
    }
}
void headless_give_back() {}
void headless_present() {}

void headless_wait_input(int) {
    ensure_script();
    HeadlessState& s = state();
    s.reads_without_wait = 0;
    s.job_polls_at_wait = pc98().kb.job_polls;
    s.snap_each_sleep = false;
    if (s.snap_at_sleep) {  // a <SNAPWAIT> whose key brought no wait for time: the screen as it is now
        s.snap_at_sleep = false;
        headless_snap();
    }
    for (;;) {
        while (s.next < s.items.size()) {
            const ScriptItem& item = s.items[s.next++];
            switch (item.kind) {
                case ScriptItemKind::key:
                case ScriptItemKind::burst: press(item); return;
                case ScriptItemKind::snap: headless_snap(); break;
                case ScriptItemKind::snap_wait: s.snap_at_sleep = true; break;
                case ScriptItemKind::snap_waits:
                    s.snap_each_sleep = true;
                    s.last_sleep_page.clear();
                    break;
                case ScriptItemKind::wait: s.elapsed_ms += item.seconds * 1000LL; return;
                case ScriptItemKind::ahead: break;  // the program waits anyway: the key comes now
            }
        }
        keys_ran_out();
    }
}

void headless_poll_input() {
    ensure_script();
    HeadlessState& s = state();
    // An ahead item fires only with a key or burst right behind it. The count is not restarted
    // after a press: AHEAD 3 and a key, then AHEAD 5 and a key, fire at 3 and 5 polls after the
    // same wait, and one call can press several that are due.
    while (s.next + 1 < s.items.size() && s.items[s.next].kind == ScriptItemKind::ahead &&
           is_typing(s.items[s.next + 1]) &&
           pc98().kb.job_polls - s.job_polls_at_wait >= static_cast<std::uint64_t>(s.items[s.next].polls)) {
        press(s.items[s.next + 1]);
        s.next += 2;
    }
}

void headless_now(TimeOfDay& time, DateOfDay& date) {
    HeadlessState& s = state();
    if (++s.reads_without_wait > reads_before_creep) ++s.elapsed_ms;  // a busy wait on the clock still ends
    // The clock starts at noon, so 43200 seconds of waiting give 86400000 ms: 00:00:00 on 2 April.
    std::int64_t total = start_of_day_ms + s.elapsed_ms;
    std::int64_t in_day = total % ms_per_day;
    time.hour = static_cast<int>(in_day / 3600000);
    time.minute = static_cast<int>(in_day / 60000 % 60);
    time.second = static_cast<int>(in_day / 1000 % 60);
    time.hundredths = static_cast<int>(in_day / 10 % 100);
    date = civil_date(start_day + total / ms_per_day);
}

// The page without its header line, to see whether it changed.
std::string page_rows(const std::string& snapshot) { return snapshot.substr(snapshot.find('\n') + 1); }

void headless_sleep_ms(int ms) {
    HeadlessState& s = state();
    if (s.snap_at_sleep) {
        s.snap_at_sleep = false;
        headless_snap();
    }
    if (s.snap_each_sleep) {
        const std::string rows = page_rows(snapshot_text(0, snap_attrs_wanted()));
        if (rows != s.last_sleep_page) {
            headless_snap();
            s.last_sleep_page = rows;
        }
    }
    s.reads_without_wait = 0;
    if (ms > 0) s.elapsed_ms += ms;
}

void headless_bell(bool) {}

// The command's output goes to the program's own; a key the program waits for afterwards comes from the
// script, as every key does.
int headless_run_child(const std::string& command_line, const std::string& host_dir, bool) {
    return run_argv(interpreter_argv(command_line), ChildIo::no_input, host_dir);
}

// The entries are positional and must follow the member order of Host.
const Host headless{"headless",          headless_take,       headless_give_back,    headless_present,
                    headless_wait_input, headless_poll_input, headless_now,          headless_sleep_ms,
                    headless_bell,       headless_run_child,  run_front_end_command, host_printer_ready,
                    host_printer_send,   host_printer_close};

}  // namespace

const Host* headless_host() { return &headless; }

// Also drops the snapshots, the handler and any script added before.
void headless_reset() { state() = HeadlessState{}; }

bool headless_add_script(std::string_view utf8, std::string& error) {
    // Parsed into a local list first, so a failed parse leaves the waiting items untouched.
    std::vector<ScriptItem> items;
    if (!parse_key_script(utf8, items, error)) return false;
    HeadlessState& s = state();
    // If TALYX_KEYS has already been loaded, the new items simply follow its items.
    if (!s.script_given) {
        s.script_given = true;
        s.items.clear();
        s.next = 0;
    }
    s.items.insert(s.items.end(), items.begin(), items.end());
    return true;
}

std::size_t headless_items_left() { return state().items.size() - state().next; }

void headless_on_keys_ran_out(void (*handler)()) { state().on_keys_ran_out = handler; }

const std::vector<std::string>& headless_snapshots() { return state().snapshots; }

void headless_snap() {
    HeadlessState& s = state();
    std::string text = snapshot_text(static_cast<int>(s.snapshots.size()) + 1, snap_attrs_wanted());
    s.snapshots.push_back(text);
    append_snapshot_file(text);
    write_snapshot_png(static_cast<int>(s.snapshots.size()));
}

std::string headless_png_refusal() {
    if (png_prefix().empty()) return "";
    if (const char* missing = png_missing()) return missing;
    std::string error;
    if (shared_screen_fonts(error) == nullptr) return error;
    return "";
}

}  // namespace talyx
