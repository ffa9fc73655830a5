#pragma once
// The time and date the system clock gives.

namespace talyx {

struct TimeOfDay {
    int hour = 12, minute = 0, second = 0, hundredths = 0;
};
struct DateOfDay {
    int year = 1993, month = 4, day = 1;
};

}  // namespace talyx
