#pragma once
// The host's own clock for the hosts that run in real time (the terminal, the window): the local time of
// day and a sleep that a signal does not cut short.
#include "machine/time_of_day.h"

namespace talyx {

void host_local_now(TimeOfDay& time, DateOfDay& date);
void host_sleep_ms(int ms);

}  // namespace talyx
