#pragma once
// Menu item 3: the verified data set V, once every record is verified and every difference settled: A's
// definition, A's records in ID order with B's settled values (A's keyer item kept), then the records of B
// that A does not have and that were kept. Written whole beside its staged files and put in place in one
// replacement: a kill leaves no V (or the old one) or the whole new V. A, B and the journal stay as they are
// but for a last journal line naming V; the target stays A.
#include "verify/verify_job.h"

namespace talyx {

void run_verified_set(VerifyJob& job);

}  // namespace talyx
