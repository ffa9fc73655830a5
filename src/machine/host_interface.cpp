// The current host, and the quiet host that stands in before one is set.
#include "machine/host_interface.h"

#include "machine/time_of_day.h"

namespace talyx {
namespace {

// Holds one pointer to the current Host record; while it is null, host() returns a constant record
// of inert operations, so callers can use the result without a null check.
void quiet_nothing() {}
void quiet_wait(int) {}
void quiet_now(TimeOfDay& time, DateOfDay& date) {
    time = TimeOfDay{};
    date = DateOfDay{};
}
void quiet_sleep(int) {}
void quiet_bell(bool) {}
int quiet_run_child(const std::string&, const std::string&, bool) { return 127; }
void quiet_front_end(std::uint16_t) {}
bool quiet_printer_ready() { return false; }
void quiet_printer_send(std::string_view) {}

// Entries are matched to Host's fields by position, so their order must follow the struct.
const Host quiet_host{"quiet",         quiet_nothing,       quiet_nothing,      quiet_nothing, quiet_wait,
                      quiet_nothing,   quiet_now,           quiet_sleep,        quiet_bell,    quiet_run_child,
                      quiet_front_end, quiet_printer_ready, quiet_printer_send, quiet_nothing};

const Host* current_host = nullptr;

}  // namespace

// Only the pointer is kept, so the record must outlive its use; null brings the quiet host back.
void set_host(const Host* h) { current_host = h; }

const Host& host() { return current_host != nullptr ? *current_host : quiet_host; }

}  // namespace talyx
