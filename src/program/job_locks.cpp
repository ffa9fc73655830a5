#include "program/job_locks.h"

#include <algorithm>
#include <utility>

#include "dos/path_utils.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/message_box.h"

namespace talyx {
namespace {

HeldLockFile* held_file(const std::string& host_path) {
    for (HeldLockFile& h : program().held_locks)
        if (h.lock.fd >= 0 && h.lock.host_path == host_path) return &h;
    return nullptr;
}

LockKind needed_kind(const HeldLockFile& h) { return h.exclusive_users > 0 ? LockKind::exclusive : LockKind::shared; }

}  // namespace

JobLock::JobLock(JobLock&& other) noexcept : LockHold{std::exchange(other.host_path, {}), other.kind} {}

JobLock& JobLock::operator=(JobLock&& other) noexcept {
    if (this != &other) {
        release_lock(*this);
        host_path = std::exchange(other.host_path, {});
        kind = other.kind;
    }
    return *this;
}

JobLock::~JobLock() { release_lock(*this); }

std::string data_set_lock_path(const std::string& definition_path) { return change_extension(definition_path, ".$$L"); }

std::string work_file_lock_path(const std::string& work_file) { return change_extension(work_file, ".$$L"); }

LockOutcome take_lock(const std::string& lock_path, LockKind kind, LockHold& lock) {
    release_lock(lock);
    const std::string host = dos_host_file(lock_path);
    if (host.empty()) return LockOutcome::unlocked;
    HeldLockFile* h = held_file(host);
    if (h == nullptr) {
        DosLock taken;
        const int rc = dos_lock_file(lock_path, kind, taken);
        if (rc == io::lock_violation) return LockOutcome::refused;
        if (rc != io::ok) return LockOutcome::unlocked;
        program().held_locks.push_back({std::move(taken), 0, 0});
        h = &program().held_locks.back();
    } else if (kind == LockKind::exclusive && h->lock.kind == LockKind::shared) {
        const int rc = dos_lock_file(lock_path, LockKind::exclusive, h->lock);
        if (rc == io::lock_violation) return LockOutcome::refused;
        if (rc != io::ok) return LockOutcome::unlocked;
    }
    ++(kind == LockKind::exclusive ? h->exclusive_users : h->shared_users);
    lock.host_path = h->lock.host_path;
    lock.kind = kind;
    return LockOutcome::taken;
}

void release_lock(LockHold& lock) {
    if (!lock.held()) return;
    HeldLockFile* h = held_file(lock.host_path);
    lock.host_path.clear();
    if (h == nullptr) return;
    int& users = lock.kind == LockKind::exclusive ? h->exclusive_users : h->shared_users;
    if (users > 0) --users;
    if (h->exclusive_users + h->shared_users == 0) {
        dos_unlock_file(h->lock);
    } else if (needed_kind(*h) != h->lock.kind) {
        // Back to shared for the readers still holding it (giving up part of a lock cannot be refused).
        ignore_status(dos_lock_file(h->lock.host_path, needed_kind(*h), h->lock));
    }
    auto& all = program().held_locks;
    all.erase(std::remove_if(all.begin(), all.end(), [](const HeldLockFile& f) { return f.lock.fd < 0; }), all.end());
}

bool lock_data_set(const std::string& definition_path, LockKind kind, JobLock& lock) {
    if (definition_path.empty()) return true;  // no set: nothing to lock
    if (take_lock(data_set_lock_path(definition_path), kind, lock) != LockOutcome::refused) return true;
    show_error(msg::job_failed, box_wait_key, definition_path + sj(" は使用中です。"));
    return false;
}

bool lock_work_file() {
    const std::string path = work_file_lock_path(program().env.work_file);
    if (program().work_lock.held() && program().work_lock.host_path == dos_host_file(path)) return true;
    if (take_lock(path, LockKind::exclusive, program().work_lock) != LockOutcome::refused) return true;
    show_error(msg::work_create_failed, box_notice, sj("使用中"));
    return false;
}

void release_work_file_lock() { release_lock(program().work_lock); }

}  // namespace talyx
