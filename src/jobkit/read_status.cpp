#include "jobkit/read_status.h"

#include <string>

#include "datastore/data_file.h"
#include "program/messages.h"

namespace talyx {

void report_read_status(int status, std::string_view memory_text) {
    if (status == record_status::not_at_record_start) show_error(msg::pointer_mismatch, box_wait_key, "");
    else if (status == record_status::short_of_memory) show_error(msg::out_of_memory, box_wait_key, memory_text);
    else show_error(msg::read_error, box_wait_key, std::to_string(status));
}

}  // namespace talyx
