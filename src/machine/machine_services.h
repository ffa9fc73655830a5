#pragma once
// Time of day, delays, the buzzer, the Japanese input front end and the printer port of the machine.
#include <cstdint>
#include <string_view>

#include "machine/time_of_day.h"

namespace talyx {

TimeOfDay time_of_day();
DateOfDay date_of_day();
void delay_ms(int ms);  // a wait for time to pass
void buzzer(bool on);

// The Japanese input front end: on Linux the terminal's input method composes text. A mode switch is
// recorded (visible to tests) and passed to a host command when one is configured.
void front_end_call(int interrupt_number, std::uint16_t ax);
// True when a front end has taken the interrupt vector (its vector differs from the next four).
bool front_end_present(int interrupt_number);

// Printer: bytes go to the configured sink (a file, appended, or a host command).
void printer_send(std::string_view bytes);
bool printer_ready();
void printer_close();  // ends the output to the sink (a spooler command then prints)

}  // namespace talyx
