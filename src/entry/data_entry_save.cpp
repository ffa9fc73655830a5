// Writing the record on screen when it is left. A failed save keeps the record on screen, changed, so
// that leaving it again tries again; the data file keeps the old copy.
#include <limits>

#include "datastore/data_file.h"
#include "datastore/store_state.h"
#include "entry/data_entry_form.h"
#include "entry/entry_record_io.h"
#include "program/messages.h"
#include "program/program_state.h"

namespace talyx {

namespace {

bool any_value(int item_count) {
    for (int i = 1; i <= item_count; ++i)
        if (!fetch_text(store().record_values, i).empty()) return true;
    return false;
}

}  // namespace

bool write_changed_record(EntryState& state, bool read_follows) {
    const int n = store().definition.item_count;
    if (state.changed && state.current_id == store().record_count + 1 && !any_value(n)) state.changed = false;
    if (!state.changed) return true;
    const RecordSave saved = save_record(store().record_values, state.current_id, state.record_length, read_follows);
    if (saved.ok) {
        state.record_length = saved.length;
        state.changed = false;
        state.save_failed = false;
        return true;
    }
    if (!saved.reported) show_error(msg::write_failed, box_wait_key, store().definition.data_file_path);
    program().data_drive_free = 0;  // the next try measures the free space again
    state.save_failed = true;
    return false;
}

bool step_reads_at_once(NextStep step, const EntryState& state) {
    if (step == NextStep::next_id) return state.current_id < std::numeric_limits<std::int32_t>::max();
    return step == NextStep::previous_id && state.current_id > 1;
}

}  // namespace talyx
