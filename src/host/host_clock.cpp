/*
 * Reads the system's real-time clock as local time and date fields, and sleeps for a given number
 * of milliseconds; the two functions share no state.
 */
#include "host/host_clock.h"

#include <errno.h>
#include <time.h>

namespace talyx {

void host_local_now(TimeOfDay& time, DateOfDay& date) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    time.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
    date.year = local.tm_year + 1900;
    date.month = local.tm_mon + 1;
    date.day = local.tm_mday;
}

void host_sleep_ms(int ms) {
    if (ms <= 0) return;
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep leaves the unslept rest in t, so the loop sleeps on for that alone.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

}  // namespace talyx
