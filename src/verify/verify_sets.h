#pragma once
// The two data sets of a verification: A, the first entry (the current target), and B, the second entry of
// the same design. Each use takes A's lock shared and B's as it needs it, reads both definitions and checks
// that B still fits A.
#include <cstdint>
#include <string>
#include <vector>

#include "datastore/record_stream.h"
#include "dos/dos_files.h"
#include "jobkit/data_set_job.h"
#include "program/job_locks.h"
#include "verify/verify_journal.h"

namespace talyx {

// What of a definition the two sets must share, and A's own values.
struct SetShape {
    std::string title;
    int items = 0;
    std::uint8_t separator = ',';
    int cushion = 5;
    std::vector<std::string> names;       // item i at [i - 1]
    std::vector<std::string> attributes;  // the same
};
// The loaded definition's shape (store and environment).
SetShape loaded_shape();
// Why B cannot be the second entry of A (empty when it can): one file (host files compared), another
// item count, separator, item name or attribute string (the CSV flags after 0Ah aside).
std::string misfit_reason(const SetShape& a, const SetShape& b, const std::string& a_path, const std::string& b_path);

// Reads the definition file at path into the store as load_definition reads the target's, the current
// target staying as it is: false when it is missing (message 3) or refused (its message shown).
[[nodiscard]] bool load_other_definition(const std::string& path, std::string& title);

struct VerifyPair {
    DataSetHold first_hold;  // A's shared lock, from before its definition is read
    JobLock second_lock;     // B's
    std::string first_path, second_path;
    SetShape first;            // A's definition (B's is loaded in the store afterwards)
    std::string second_title;  // B's
    StreamFiles first_files, second_files;
    std::int32_t first_count = 0, second_count = 0;
};
// Why settings cannot work on a design of items items (empty when they can): a key or keyer item out of
// range, or the key item also the keyer item.
std::string settings_misfit(const VerifySettings& s, int items);

// A's shared lock and definition, the lock of kind second_lock and the definition of the settings' B, and
// the checks that B fits A and the settings fit both (message 8 with the reason). B's definition stays
// loaded in the store. false after its message.
[[nodiscard]] bool open_pair(const VerifySettings& settings, LockKind second_lock, VerifyPair& pair);

// A new B as the design save makes a set: the loaded definition (A's, without its remembered backup and CSV
// export), an empty data file and pointer file; all three or none. false after message 7, 6 or 4.
[[nodiscard]] bool make_second_set(const std::string& second_path);

}  // namespace talyx
