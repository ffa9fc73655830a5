/*
 * Runs a second process beside a test, so that locks and paused programs are met as between real
 * programs. One kind of child takes a lock, reports it with one byte through a pipe and sleeps
 * until killed. The other runs until its keys run out, sends a mark and waits for a line of new
 * keys. The test therefore waits for the mark before it sends keys.
 */
#include "support/other_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "host/host_headless.h"

namespace talyx::test {

namespace {

// Setting -1 lets a pipe be closed twice or never opened.
void close_pipe(int (&p)[2]) {
    for (int& fd : p) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

// The child's ends of a PausingProgram's pipes.
int paused_to_test = -1, more_from_test = -1;

void wait_for_more_keys() {
    const char mark = 'p';
    if (::write(paused_to_test, &mark, 1) != 1) ::_exit(3);
    std::string keys;
    char c = 0;
    while (::read(more_from_test, &c, 1) == 1 && c != '\n') keys += c;
    std::string error;
    if (keys.empty() || !headless_add_script(keys, error)) ::_exit(4);
}

}  // namespace

OtherProgram::OtherProgram(const std::function<bool()>& take) {
    int ready[2] = {-1, -1};
    if (::pipe(ready) != 0) {
        ADD_FAILURE() << "no pipe to the other program";
        return;
    }
    pid = ::fork();
    if (pid == 0) {
        const char got = take() ? 'y' : 'n';
        if (::write(ready[1], &got, 1) != 1) ::_exit(3);
        ::pause();
        ::_exit(0);
    }
    // Blocks until the child has answered, so the test goes on only after the lock attempt.
    char got = 0;
    taken = pid > 0 && ::read(ready[0], &got, 1) == 1 && got == 'y';
    if (!taken) ADD_FAILURE() << "the other program has no lock";
    close_pipe(ready);
}

OtherProgram::OtherProgram(const std::string& lock_file, bool exclusive)
    : OtherProgram([&] {
          // The descriptor stays open on purpose: the lock lasts as long as its open file does.
          const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
          struct flock l {};
          l.l_type = exclusive ? F_WRLCK : F_RDLCK;
          l.l_whence = SEEK_SET;
          return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &l) == 0;
      }) {}

void OtherProgram::end() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

PausingProgram::PausingProgram(const std::function<void()>& run) {
    if (::pipe(paused_pipe) != 0 || ::pipe(more_pipe) != 0) {
        ADD_FAILURE() << "no pipes to the paused program";
        return;
    }
    pid = ::fork();
    if (pid == 0) {
        // Set after the fork, so only the child's copies change.
        paused_to_test = paused_pipe[1];
        more_from_test = more_pipe[0];
        run();
        ::_exit(0);
    }
}

PausingProgram::~PausingProgram() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    close_pipe(paused_pipe);
    close_pipe(more_pipe);
}

bool PausingProgram::paused() {
    char mark = 0;
    return pid > 0 && ::read(paused_pipe[0], &mark, 1) == 1;
}

bool PausingProgram::more_keys(const std::string& keys) {
    // The line end tells the waiting child that the keys are complete.
    const std::string line = keys + "\n";
    return ::write(more_pipe[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

int PausingProgram::wait_end() {
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    // Keeps the destructor from killing a process already waited for.
    pid = -1;
    return status;
}

// Call it inside run: the handler needs the pipe ends that only the child has.
void pause_when_keys_run_out() { headless_on_keys_ran_out(wait_for_more_keys); }

}  // namespace talyx::test
