/*
 * Turns a failed read's status into a message number and text and shows them in a box; the
 * reporting function takes both from read_status_message, so a caller composing its own line gets
 * the same choice.
 */
#include "jobkit/read_status.h"

#include <string>

#include "datastore/data_file.h"
#include "program/messages.h"

namespace talyx {

ReadStatusMessage read_status_message(int status, std::string_view memory_text) {
    if (status == record_status::not_at_record_start) return {msg::pointer_mismatch, ""};
    if (status == record_status::short_of_memory) return {msg::out_of_memory, std::string(memory_text)};
    return {msg::read_error, std::to_string(status)};
}

void report_read_status(int status, std::string_view memory_text) {
    const ReadStatusMessage m = read_status_message(status, memory_text);
    show_error(m.code, box_wait_key, m.text);
}

}  // namespace talyx
