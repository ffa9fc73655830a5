#pragma once
// The message of a record that could not be read (a read_record or stream_record status other than 0).
#include <string>
#include <string_view>

namespace talyx {

// Message 14 for an entry at no record start, message 13 with memory_text when memory ran short, message
// 11 with the status's number for any other status. The entry screen's load gives message 13 the text
// "データを読み込めません。", the passes over many records "データが読み込めません。".
void report_read_status(int status, std::string_view memory_text);
// The same message's number and the text it is shown with (compose_message gives the whole line).
struct ReadStatusMessage {
    int code = 0;
    std::string text;
};
ReadStatusMessage read_status_message(int status, std::string_view memory_text);

}  // namespace talyx
