#include "jobkit/data_set_job.h"

#include "datastore/definition.h"
#include "program/program_state.h"

namespace talyx {

DataSetHold hold_data_set(SetAccess access) {
    DataSetHold hold;
    hold.access_ = access;
    // load_definition finishes a replacement cut short (the set's note) before it reads the definition.
    load_definition();
    hold.usable_ = !program().current_target.empty();
    return hold;
}

}  // namespace talyx
