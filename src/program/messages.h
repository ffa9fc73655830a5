#pragma once
// Numbered messages, the working notice, the printer check, the work-file check and row blanking.
#include <string>
#include <string_view>

#include "ui/message_box.h"

namespace talyx {

// The numbers of the message table (show_error), named for the callers.
namespace msg {
inline constexpr int no_target = 1;
inline constexpr int drive_not_ready = 2;
inline constexpr int file_not_found = 3;
inline constexpr int low_disk_space = 4;
inline constexpr int copy_back_failed = 5;
inline constexpr int file_exists = 6;
inline constexpr int write_failed = 7;
inline constexpr int job_failed = 8;
inline constexpr int data_file_not_opened = 9;
inline constexpr int data_file_empty = 10;
inline constexpr int read_error = 11;
inline constexpr int disk_full = 12;
inline constexpr int out_of_memory = 13;
inline constexpr int pointer_mismatch = 14;
inline constexpr int no_room_for_settings = 15;
inline constexpr int no_room_for_data = 16;
inline constexpr int result_write_failed = 17;
inline constexpr int result_create_failed = 18;
inline constexpr int work_create_failed = 19;
inline constexpr int work_read_failed = 20;
inline constexpr int extension_given = 21;
inline constexpr int bad_directory = 22;
inline constexpr int write_protected = 23;
inline constexpr int resize_failed = 99;
}  // namespace msg

// Composes message code with the caller's text and shows it in the message box with mode
// ('W' about a second, 'R' left open, anything else waits for a key). Codes outside the table show nothing.
// Message 14 names the pointer and data files of the data set whose definition text is (of the current
// target when text is empty).
// With program().message_sink set the composed text goes there instead.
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
