// The record read and write of the data entry screen: one open, read or write, and close each.
#include "entry/entry_record_io.h"

#include <algorithm>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "jobkit/read_status.h"
#include "machine/console_driver.h"
#include "program/environment.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/screen.h"

namespace talyx {

// id is corrected in place, so the caller must go on with the value it gets back. Failures clear
// ok instead of returning, so the closing steps at the end run on every path.
bool load_record(ItemTable& values, std::int32_t& id, std::int32_t& length) {
    bool ok = false;
    const int saved_cursor = cursor_type();
    set_cursor(0);
    open_window(30, 11, 52, 13, "", "", 1);
    put_text(32, 12, sj("データ読み込み中"));

    ok = true;
    if (id < 1) id = 1;
    const CountedOpen opened = count_and_open_data_set(id);
    const int n = store().definition.item_count;
    // Tested before opened.ok, since an ID past the end is no failure. With 40 records, a request
    // for 95 becomes 41.
    if (!opened.opened) {  // a new record
        id = store().record_count + 1;
        bool stored = true;
        for (int i = 1; i <= n; ++i) {
            bool slot_ok = store_text(values, i, {});
            // Stored before the flags are combined, so a failed slot does not keep the later ones
            // from being emptied.
            stored = stored && slot_ok;
        }
        // The cushion has the slot after the last item, n + 1.
        bool slot_ok = store_text(values, n + 1, cushion_text(program().env.cushion_length));
        length = 0;
        if (!(stored && slot_ok)) {
            show_error(msg::out_of_memory, box_wait_key, sj("データを読み込めません。"));
            ok = false;
        }
    } else {
        if (!opened.ok) {
            show_error(msg::data_file_not_opened, box_wait_key, "");
            ok = false;
        } else {
            int status = 0;
            read_record(values, id, length, status);
            if (status != record_status::read) {
                report_read_status(status, sj("データを読み込めません。"));
                ok = false;
            }
        }
    }
    close_data_set();
    close_window();
    set_cursor(saved_cursor);
    return ok;
}

RecordSave save_record(ItemTable& values, std::int32_t id, std::int32_t old_length, bool read_follows) {
    RecordSave result;
    // A changed count after the write means a message was already shown; write_changed_record then
    // adds none of its own.
    const int messages_before = program().messages_shown;
    if (!open_data_set()) {
        show_error(msg::data_file_not_opened, box_wait_key, "");
        result.reported = true;
        return result;
    }
    // The offset of the old copy tells afterwards whether the record was rewritten in place.
    std::int32_t old_offset = -1;
    // Read before the write, which may move the record's pointer entry to a new copy.
    if (read_pointer_entry(id, old_offset) != io::ok) old_offset = -1;  // a new record
    result.ok = write_record(values, id, old_length);
    std::int32_t offset = -1;
    const bool in_place =
        result.ok && old_offset >= 0 && read_pointer_entry(id, offset) == io::ok && offset == old_offset;
    // Comes after the second pointer read, which needs the open files. A failed save closes them
    // even when read_follows is set.
    if (!(result.ok && read_follows)) close_data_set();
    result.reported = !result.ok && program().messages_shown != messages_before;
    if (!result.ok) return result;
    // A record rewritten at its old offset keeps its old length, even if its values are now
    // shorter.
    if (in_place) {
        result.length = old_length;
    } else {  // a new copy: the values with their separators, a full cushion and the CR
        // Cushion 10 with values of 3 and 5 bytes gives 10 + 1 + 4 + 6 = 21. A negative cushion
        // counts as 0.
        std::int64_t length = std::max<std::int64_t>(program().env.cushion_length, 0) + 1;
        for (int i = 1; i <= store().definition.item_count; ++i)
            length += static_cast<std::int64_t>(fetch_text(values, i).size()) + 1;
        result.length = static_cast<std::int32_t>(length);
    }
    return result;
}

}  // namespace talyx
