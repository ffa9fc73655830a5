// Child processes: fork and exec with an argument vector, wait for the status.
#include "host/host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "machine/program_services.h"

namespace talyx {
namespace {

// The pointers lead into argv's own strings, so argv must stay alive and unchanged while they are
// used. execvp finds the end of the list by the closing null.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// In the child: connect fd to /dev/null.
void to_null(int fd, int flags) {
    int null_fd = open("/dev/null", flags);
    // If fd was closed, open can return fd itself; closing it then would undo the redirection.
    if (null_fd >= 0 && null_fd != fd) {
        dup2(null_fd, fd);
        close(null_fd);
    }
}

// In the child: output and errors to /dev/null.
void quiet_output() {
    to_null(1, O_WRONLY);
    to_null(2, O_WRONLY);
}

// In the child: becomes the program (a broken pipe ends it as usual); 127 when it cannot be started.
[[noreturn]] void exec_child(std::vector<char*>& args) {
    signal(SIGPIPE, SIG_DFL);
    execvp(args[0], args.data());
    // _exit leaves out the exit handlers and the flush of stdio buffers copied from the parent,
    // which would otherwise be written twice.
    _exit(127);
}

// Waits again when a signal interrupts waitpid. A child ended by SIGKILL (9) gives 137.
int wait_status(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 127;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 127;
}

}  // namespace

int run_argv(const std::vector<std::string>& argv, ChildIo io, const std::string& dir) {
    if (argv.empty() || argv[0].empty()) return 127;
    std::vector<char*> args = c_argv(argv);
    pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        // The directory changes before exec, so a relative path in argv[0] that holds a slash is
        // resolved from dir.
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        if (io != ChildIo::inherit) to_null(0, O_RDONLY);
        if (io == ChildIo::quiet) quiet_output();
        exec_child(args);
    }
    return wait_status(pid);
}

namespace {
void note_signal(int) {}
}  // namespace

int run_argv_at_terminal(const std::vector<std::string>& argv, ChildIo io, const std::string& dir) {
    struct sigaction note {
    }, old_int{}, old_quit{};
    // No SA_RESTART is set, so a CTRL+C can interrupt the waitpid inside run_argv; wait_status
    // then goes on waiting for the child.
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    sigaction(SIGINT, &note, &old_int);
    sigaction(SIGQUIT, &note, &old_quit);
    const int status = run_argv(argv, io, dir);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

std::vector<std::string> interpreter_argv(const std::string& command_line) {
    const std::string interpreter = command_interpreter();
    if (command_line.empty()) return {interpreter};
    return {interpreter, "-c", command_line};
}

bool start_pipe(const std::vector<std::string>& argv, ChildPipe& child) {
    if (argv.empty()) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<char*> args = c_argv(argv);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        dup2(fds[0], 0);
        close(fds[0]);
        // The child must drop its copy of the writing end, or its input would never end while it
        // runs itself.
        close(fds[1]);
        quiet_output();
        exec_child(args);
    }
    close(fds[0]);
    // Without close-on-exec, a program started later would inherit the writing end, and the
    // command would see no end of input when finish_pipe closes ours.
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    child.pid = pid;
    child.fd = fds[1];
    return true;
}

bool write_pipe(ChildPipe& child, const std::string& bytes) {
    if (child.fd < 0) return false;
    // A command that has ended must not kill us with SIGPIPE.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    std::size_t done = 0;
    bool ok = true;
    // A pipe may take just part of the bytes, so done marks where the next write goes on.
    while (done < bytes.size()) {
        ssize_t n = write(child.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    sigaction(SIGPIPE, &old, nullptr);
    return ok;
}

// The close must come before the wait: a command that reads to the end of its input would
// otherwise never finish. Both fields return to -1, so a second call neither closes nor waits and
// gives 127.
int finish_pipe(ChildPipe& child) {
    if (child.fd >= 0) close(child.fd);
    child.fd = -1;
    int status = child.pid > 0 ? wait_status(child.pid) : 127;
    child.pid = -1;
    return status;
}

void run_front_end_command(std::uint16_t ax) {
    const char* command = std::getenv("TALYX_FEP_COMMAND");
    if (command == nullptr || *command == 0) return;
    std::vector<std::string> argv;
    std::istringstream words(command);
    for (std::string word; words >> word;) argv.push_back(word);
    char hex[8];
    // The mode becomes the last argument, padded with zeros: 0x1F is passed as 001F.
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(ax));
    argv.emplace_back(hex);
    run_argv(argv, ChildIo::quiet);
}

}  // namespace talyx
