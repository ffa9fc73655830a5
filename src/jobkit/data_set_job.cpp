#include "jobkit/data_set_job.h"

#include "datastore/definition.h"
#include "program/program_state.h"

namespace talyx {

DataSetHold hold_data_set(SetAccess access) {
    DataSetHold hold;
    hold.access_ = access;
    // The lock comes first, so that no definition is read outside it.
    const std::string target = program().current_target;
    if (!lock_data_set(target, access == SetAccess::write ? LockKind::exclusive : LockKind::shared, hold.lock_)) {
        hold.in_use_ = true;
        return hold;
    }
    // load_definition finishes a replacement cut short (the set's note) before it reads the definition.
    load_definition();
    hold.usable_ = !program().current_target.empty();
    return hold;
}

}  // namespace talyx
