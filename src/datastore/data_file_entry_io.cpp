// The record read and write of the data entry screen: one open, read or write, and close each.
#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "machine/console_driver.h"
#include "program/environment.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/screen.h"

namespace talyx {

// Moves id into the range 1 to record_count + 1 and hands it back with the length, both of which
// save_record needs later. With 10 records, an id of 50 becomes 11, the next free one;
// write_record refuses anything beyond that.
bool load_record(ItemTable& values, std::int32_t& id, std::int32_t& length) {
    bool ok = false;
    const int saved_cursor = cursor_type();
    set_cursor(0);
    open_window(30, 11, 52, 13, "", "", 1);
    put_text(32, 12, sj("データ読み込み中"));

    ok = true;
    count_records();
    if (id < 1) id = 1;
    const int n = store().definition.item_count;
    if (id > store().record_count) {  // a new record
        id = store().record_count + 1;
        bool stored = true;
        for (int i = 1; i <= n; ++i) {
            // Stored before the && so that a failed slot does not keep the later ones from being
            // emptied.
            bool slot_ok = store_text(values, i, {});
            stored = stored && slot_ok;
        }
        bool slot_ok = store_text(values, n + 1, cushion_text(program().env.cushion_length));
        // No old copy exists; write_record rewrites in place only when the new bytes number fewer
        // than the old length, so 0 rules that out.
        length = 0;
        if (!(stored && slot_ok)) {
            show_error(msg::out_of_memory, box_wait_key, sj("データを読み込めません。"));
            ok = false;
        }
    } else {
        bool opened = open_data_set();
        if (!opened) {
            show_error(msg::data_file_not_opened, box_wait_key, "");
            ok = false;
        } else {
            int status = 0;
            read_record(values, id, length, status);
            if (status == record_status::not_at_record_start) show_error(msg::pointer_mismatch, box_wait_key, "");
            else if (status == record_status::short_of_memory)
                show_error(msg::out_of_memory, box_wait_key, sj("データを読み込めません。"));
            else if (status > record_status::short_of_memory)
                show_error(msg::read_error, box_wait_key, std::to_string(status));
            // Any status but read fails the load, whether or not a message was shown above.
            if (status != record_status::read) ok = false;
        }
    }
    // Every path ends here, so the window closes and the cursor returns after a failure too.
    close_data_set();
    close_window();
    set_cursor(saved_cursor);
    return ok;
}

// old_length counts the bytes up to and including the CR. With two items and a comma as separator,
// "a,b,**" and its CR give 7: write_record looks for CR LF at offset 6, and new values of 4 bytes
// get a cushion of 7 - 4 - 1 = 2.
bool save_record(ItemTable& values, std::int32_t id, std::int32_t old_length) {
    bool ok = open_data_set();
    if (!ok) {
        show_error(msg::data_file_not_opened, box_wait_key, "");
        return ok;
    }
    // A value holding CR or the separator makes this false without a message.
    ok = write_record(values, id, old_length);
    close_data_set();
    return ok;
}

}  // namespace talyx
