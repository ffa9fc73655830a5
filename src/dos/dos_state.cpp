// The one instance of the DOS layer's state.
#include "dos/dos_files_internal.h"

namespace talyx::dosfs {

DosState& dos_state() {
    static DosState state;
    return state;
}

}  // namespace talyx::dosfs
