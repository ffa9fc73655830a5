// The fault injector: a test seam that makes the nth write, flush, close or rename fail.
#include <array>

#include "dos/dos_files_internal.h"

namespace talyx {
namespace {

struct Fault {
    int count = 0;    // calls counted since clear_faults
    int fail_at = 0;  // the count that fails; 0 = none
    bool persistent = false;
    int error = 0;
};

std::array<Fault, 4>& faults() {
    static std::array<Fault, 4> table{};
    return table;
}

Fault& fault_of(FaultOp op) { return faults()[static_cast<std::size_t>(op)]; }

void arm(FaultOp op, int nth, int error, bool persistent) {
    Fault& f = fault_of(op);
    f.fail_at = nth < 1 ? 0 : f.count + nth;
    f.error = error;
    f.persistent = persistent;
}

}  // namespace

void inject_fault(FaultOp op, int nth, int error) { arm(op, nth, error, false); }
void inject_persistent_fault(FaultOp op, int nth, int error) { arm(op, nth, error, true); }
void clear_faults() { faults().fill(Fault{}); }
int fault_op_count(FaultOp op) { return fault_of(op).count; }

int dosfs::take_fault(FaultOp op) {
    Fault& f = fault_of(op);
    ++f.count;
    if (f.fail_at == 0 || f.count < f.fail_at || (!f.persistent && f.count > f.fail_at)) return 0;
    int error = f.error;
    if (!f.persistent) f.fail_at = 0;
    return error;
}

}  // namespace talyx
