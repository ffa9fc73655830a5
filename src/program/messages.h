#pragma once
// Numbered messages, the working notice, the printer check, the work-file check and row blanking.
#include <string>
#include <string_view>

namespace talyx {

// Composes message code with the caller's text and shows it in the message box with mode
// ('W' about a second, 'R' left open, anything else waits for a key). Codes outside the table show nothing.
void show_error(int code, char mode, std::string_view text);
// The composed text of a message (empty for codes outside the table).
std::string compose_message(int code, std::string_view text);
// True when the drive of path is not ready or does not exist: message 2 has named it then (about a second).
bool report_drive_not_ready(std::string_view path);
void blank_rows(int first_row, int count);
void open_working_notice();
void close_working_notice(int seconds);
void check_printer();
bool check_work_file();

}  // namespace talyx
