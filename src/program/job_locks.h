#pragma once
// The locks a job holds on the files it shares with other copies of the program: the data-set lock
// (a lock file beside the set, base + ".$$L") and the work-file lock (the work file's name with ".$$L").
// A writer of a set holds it exclusive, a reader shared; a lock is taken once per program and lock file:
// a job run by another that already holds it uses that lock (raised to exclusive when it needs more).
// Where locks are not to be had (the lock file cannot be made, the file system has no record locks) a
// job goes on unlocked.
#include <string>

#include "dos/dos_files.h"
#include "program/program_state.h"

namespace talyx {

// A lock a job holds to its end: given up when it goes away (or at release_lock).
struct JobLock : LockHold {
    JobLock() = default;
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;
    JobLock(JobLock&& other) noexcept;
    JobLock& operator=(JobLock&& other) noexcept;
    ~JobLock();
};

enum class LockOutcome { taken, refused, unlocked };

// The lock files of a data set (its definition's path) and of a work file.
std::string data_set_lock_path(const std::string& definition_path);
std::string work_file_lock_path(const std::string& work_file);

// Takes the lock on lock_path without a message: taken (held in lock), refused (another program holds
// it) or unlocked (locks are not to be had here; lock stays empty).
LockOutcome take_lock(const std::string& lock_path, LockKind kind, LockHold& lock);
void release_lock(LockHold& lock);

// The data set's lock for a job: false after message 8 with the definition's path and " は使用中です。"
// when another program holds it; true when taken or when locks are not to be had.
[[nodiscard]] bool lock_data_set(const std::string& definition_path, LockKind kind, JobLock& lock);

// The work file's exclusive lock, kept in the program's state until the job returns to the main menu
// (release_work_file_lock): false after message 19 with "使用中" when another program holds it.
[[nodiscard]] bool lock_work_file();
void release_work_file_lock();

}  // namespace talyx
