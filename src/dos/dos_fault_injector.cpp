// The fault injector: a test seam that makes the nth write, flush, close, rename, sync, lock or read fail, or ends
// the process at the nth file operation (a kill point).
#include <unistd.h>

#include <array>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_files_internal.h"

namespace talyx {
namespace {

using dosfs::Fault;
using dosfs::FaultInjector;

FaultInjector& injector() { return dosfs::dos_state().faults; }

// The operation's enum value is its index, so the array needs a slot for every FaultOp.
Fault& fault_of(FaultOp op) { return injector().faults[static_cast<std::size_t>(op)]; }

// Counts nth from now: with 4 writes already counted, nth 2 sets fail_at to 6. An nth below 1
// stores 0, which take_fault reads as disarmed. An operation has one slot, so arming it again
// replaces its earlier fault.
void arm(FaultOp op, int nth, int error, bool persistent) {
    Fault& f = fault_of(op);
    f.fail_at = nth < 1 ? 0 : f.count + nth;
    f.error = error;
    f.persistent = persistent;
}

// The whole text must be used up: "3x" is refused, as are an empty text, 0 and a number too large
// for int. n may have been written even when the result is false.
bool parse_count(std::string_view text, int& n) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() && n >= 1;
}

// The value a name stands for in a table of names.
template <typename T, std::size_t n>
bool look_up(const std::pair<std::string_view, T> (&names)[n], std::string_view text, T& value) {
    for (const auto& [name, v] : names)
        if (text == name) {
            value = v;
            return true;
        }
    return false;
}

// Names are tried first; any other text must be a plain code of 1 or more.
bool parse_error(std::string_view text, int& code) {
    static constexpr std::pair<std::string_view, int> names[] = {{"ENOSPC", io::disk_write_error},
                                                                 {"EIO", io::device_io_error},
                                                                 {"EACCES", io::access_denied},
                                                                 {"EROFS", io::write_protected},
                                                                 {"ENOLCK", io::device_io_error}};
    return look_up(names, text, code) || parse_count(text, code);
}

bool parse_op(std::string_view text, FaultOp& op) {
    static constexpr std::pair<std::string_view, FaultOp> names[] = {
        {"write", FaultOp::write}, {"flush", FaultOp::flush}, {"close", FaultOp::close}, {"rename", FaultOp::rename},
        {"sync", FaultOp::sync},   {"lock", FaultOp::lock},   {"read", FaultOp::read}};
    return look_up(names, text, op);
}

// One parsed item, held back until the whole setting has been read. With kill set, only nth is
// used.
struct Armed {
    bool kill = false;
    FaultOp op = FaultOp::write;
    int nth = 0;
    bool persistent = false;
    int error = 0;
};

// One item of the setting: "op:n:error", "op:n+:error" or "exit:n".
bool parse_item(std::string_view item, Armed& a, std::string& error) {
    const std::size_t first = item.find(':');
    if (first == std::string_view::npos) {
        error = "\"" + std::string(item) + "\" has no count";
        return false;
    }
    const std::string_view name = item.substr(0, first);
    std::string_view rest = item.substr(first + 1);
    if (name == "exit") {
        a.kill = true;
        if (parse_count(rest, a.nth)) return true;
        error = "\"" + std::string(item) + "\" needs a count of 1 or more";
        return false;
    }
    if (!parse_op(name, a.op)) {
        error = "\"" + std::string(name) + "\" is no operation (write, flush, close, rename, sync, lock, read, exit)";
        return false;
    }
    const std::size_t second = rest.find(':');
    std::string_view count = rest.substr(0, second);
    // "write:3+:EIO" gives the count "3+"; the plus has to go before parse_count, which would
    // refuse it.
    if (!count.empty() && count.back() == '+') {
        a.persistent = true;
        count.remove_suffix(1);
    }
    // The npos test must come first: npos + 1 wraps to 0, so "write:5" would otherwise pass with 5
    // as both count and error.
    if (second == std::string_view::npos || !parse_count(count, a.nth) ||
        !parse_error(rest.substr(second + 1), a.error)) {
        error = "\"" + std::string(item) + "\" is not operation:count:error (ENOSPC, EIO, EACCES, EROFS or a number)";
        return false;
    }
    return true;
}

}  // namespace

void inject_fault(FaultOp op, int nth, int error) { arm(op, nth, error, false); }
void inject_persistent_fault(FaultOp op, int nth, int error) { arm(op, nth, error, true); }
// The operation counts and the kill point go back to their initial values along with the faults.
void clear_faults() { injector() = FaultInjector{}; }
int fault_op_count(FaultOp op) { return fault_of(op).count; }

int host_file_fault(FaultOp op) { return dosfs::take_fault(op); }
void host_file_operation() { dosfs::pass_kill_point(); }

// Relative to the file operations passed so far; an nth below 1 removes the kill point.
void inject_kill(int nth) { injector().kill_at = nth < 1 ? 0 : injector().file_ops + nth; }
int file_op_count() { return injector().file_ops; }

// Parses every item before arming any, so a bad setting arms nothing and leaves its reason in
// error. An empty setting succeeds, and a trailing comma is accepted, but an empty item before a
// comma is refused.
bool arm_faults(std::string_view setting, std::string& error) {
    std::vector<Armed> items;
    while (!setting.empty()) {
        const std::size_t comma = setting.find(',');
        Armed a;
        if (!parse_item(setting.substr(0, comma), a, error)) return false;
        items.push_back(a);
        setting = comma == std::string_view::npos ? std::string_view() : setting.substr(comma + 1);
    }
    for (const Armed& a : items) {
        if (a.kill) inject_kill(a.nth);
        else arm(a.op, a.nth, a.error, a.persistent);
    }
    return true;
}

void dosfs::pass_kill_point() {
    FaultInjector& s = injector();
    ++s.file_ops;
    // _exit skips destructors, atexit handlers and the flushing of stdio buffers, so buffered data
    // is lost as in a real kill.
    if (s.kill_at != 0 && s.file_ops >= s.kill_at) ::_exit(kill_point_status);
}

int dosfs::take_fault(FaultOp op) {
    // Locks and reads have their own counts but do not advance file_ops, so they never shift an
    // armed kill point.
    if (op != FaultOp::lock && op != FaultOp::read) pass_kill_point();
    Fault& f = fault_of(op);
    ++f.count;
    // With fail_at 6 the sixth call fails; the seventh fails only when the fault is persistent.
    if (f.fail_at == 0 || f.count < f.fail_at || (!f.persistent && f.count > f.fail_at)) return 0;
    int error = f.error;
    if (!f.persistent) f.fail_at = 0;
    return error;
}

}  // namespace talyx
