#pragma once
// The setup of a verification, the first time for a target: B's path, the match key, the first keyer;
// a missing B made after a question, an existing one checked; then the journal begun with the settings.
#include "verify/verify_job.h"

namespace talyx {

// false when the user left it with ESC or the journal could not be made (nothing is written then).
[[nodiscard]] bool run_verify_setup(VerifyJob& job);

}  // namespace talyx
