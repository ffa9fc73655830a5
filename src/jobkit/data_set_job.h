#pragma once
// What a job does before it touches the current data set, in one call, so that every job gets all of it:
//   1. the data-set lock, shared for a job that only reads the set, exclusive for one that writes it
//      (program/job_locks.h; another program holding it refuses the set with message 8 and
//      " は使用中です。"; where locks are not to be had the job goes on unlocked);
//   2. a replacement of the set's files that was cut short is finished (settle_data_set);
//   3. the definition is read and checked (load_definition; a refused one has shown its message and
//      dropped the target).
// The job keeps what the call gives in a local for the whole of its run and lets it go at its end: the
// lock is held by that value and released when it goes away. It is moved, never copied.
#include <string>

#include "program/job_locks.h"

namespace talyx {

enum class SetAccess {
    read,   // the job only reads the set's files (a shared lock)
    write,  // the job writes or replaces them (an exclusive lock)
};

class DataSetHold {
public:
    DataSetHold() = default;
    DataSetHold(DataSetHold&&) = default;
    DataSetHold& operator=(DataSetHold&&) = default;
    DataSetHold(const DataSetHold&) = delete;
    DataSetHold& operator=(const DataSetHold&) = delete;

    // True when the set may be used: the steps above all succeeded.
    explicit operator bool() const { return usable_; }
    SetAccess access() const { return access_; }
    // True when the set was refused because another program holds its lock (message 8, " は使用中です。").
    bool in_use() const { return in_use_; }

private:
    friend DataSetHold hold_data_set(SetAccess access);
    bool usable_ = false;
    bool in_use_ = false;
    SetAccess access_ = SetAccess::read;
    JobLock lock_;  // the set's, from before the definition is read to the job's end
};

// The three steps for the current target (program().current_target). False in the result when one of
// them refused the set; the message has been shown then.
[[nodiscard]] DataSetHold hold_data_set(SetAccess access);

}  // namespace talyx
