/*
 * Starts the program under test as a child process and collects what it leaves behind. run_talyx
 * writes the key script into a temporary directory, has child_environment build the variables that
 * point the child at it, forks, waits with a time limit, then reads the output files back and cuts
 * the snapshot file into single snapshots. The on_drive_c helpers only fill in RunOptions for that
 * same path. Results are plain strings, so they outlive the temporary directories removed on
 * return.
 */
#include "support/run_talyx.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "program/program_state.h"
#include "support/host_files.h"

extern char** environ;

namespace talyx::test {
namespace {

std::vector<std::string> child_environment(const RunOptions& o, const std::filesystem::path& keys,
                                           const std::filesystem::path& snap,
                                           const std::filesystem::path& program_dir) {
    std::vector<std::pair<std::string, std::string>> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::size_t eq = entry.find('=');
        // Drops the test's own TALYX variables, so a developer's settings cannot reach the child;
        // an entry without '=' has no name to match and goes too.
        if (eq == std::string::npos || entry.rfind("TALYX", 0) == 0) continue;
        vars.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    // Replaces the value of a name already present, so a later call overrides an earlier one.
    auto set = [&vars](const std::string& name, const std::string& value) {
        for (auto& v : vars)
            if (v.first == name) {
                v.second = value;
                return;
            }
        vars.emplace_back(name, value);
    };
    set("TALYX_DISPLAY", "headless");
    set("TALYX_KEYS", keys.string());
    set("TALYX_SNAP", snap.string());
    if (o.snap_attrs) set("TALYX_SNAP_ATTRS", "1");
    // The program's own files (TALYX.DEF, TALYX.INI) come from the run's directory, never from the
    // build directory, where a user's own settings may lie.
    set("TALYX_PROGRAM_DIR", program_dir.string());
    // Comes last so that a test can override the values above, as on_drive_c does with
    // TALYX_PROGRAM_DIR.
    for (const auto& v : o.env) set(v.first, v.second);
    std::vector<std::string> out;
    for (const auto& v : vars) out.push_back(v.first + "=" + v.second);
    return out;
}

std::vector<std::string> split_snaps(const std::string& file) {
    std::vector<std::string> snaps;
    std::size_t pos = 0;
    while ((pos = file.find("=== snap ", pos)) != std::string::npos) {
        // The newline belongs to the piece before it, and pos lands on the next header. In "===
        // snap 1\nab\n=== snap 2\n" next is 13 and end 14, so the first piece is 14 bytes long and
        // the second starts at its "===".
        std::size_t next = file.find("\n=== snap ", pos);
        std::size_t end = next == std::string::npos ? file.size() : next + 1;
        snaps.push_back(file.substr(pos, end - pos));
        pos = end;
    }
    return snaps;
}

}  // namespace

TempDir::TempDir() {
    path = make_temp_dir("talyx-test");
    // Falls back to the shared temporary directory; the destructor compares with it so as not to
    // delete it.
    if (path.empty()) path = std::filesystem::temp_directory_path();
}

TempDir::~TempDir() {
    // With an error_code a failed removal does not throw out of the destructor.
    std::error_code ec;
    if (path != std::filesystem::temp_directory_path()) std::filesystem::remove_all(path, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p = path / relative;
    write_host_file(p, bytes);
    return p;
}

std::string TempDir::read(const std::string& relative) const { return read_host_file(path / relative); }

bool TempDir::exists(const std::string& relative) const { return std::filesystem::exists(path / relative); }

RunOptions on_drive_c(const std::filesystem::path& drive_c, const std::string& more_drives) {
    std::filesystem::create_directories(drive_c / "PROG");
    RunOptions o;
    o.env = {{"TALYX_DRIVES", "C=" + drive_c.string() + more_drives},
             {"TALYX_PROGRAM_DIR", (drive_c / "PROG").string()}};
    o.cwd = drive_c;
    return o;
}

RunResult run_on_drive_c(const std::filesystem::path& drive_c, const std::string& keys,
                         const std::vector<std::pair<std::string, std::string>>& env) {
    RunOptions o = on_drive_c(drive_c);
    o.keys = keys;
    // Added after the pairs of on_drive_c, so a pair of the same name wins in child_environment.
    for (const auto& e : env) o.env.push_back(e);
    return run_talyx(o);
}

RunResult run_talyx(const RunOptions& options) {
    TempDir io;  // the key script, snapshots and captured output
    TempDir scratch;
    std::filesystem::path cwd = options.cwd.empty() ? scratch.path : options.cwd;
    std::filesystem::path keys = io.write("keys.txt", options.keys);
    std::filesystem::path snap = io.path / "snap.txt";
    std::filesystem::path out = io.path / "stdout", err = io.path / "stderr";

    std::vector<std::string> env = child_environment(options, keys, snap, cwd);
    std::vector<std::string> args{options.binary.empty() ? std::string(TALYX_BINARY) : options.binary};
    args.insert(args.end(), options.args.begin(), options.args.end());
    // These pointers lead into the strings of args and env, so neither vector may change before
    // execve.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    RunResult result;
    pid_t pid = fork();
    if (pid == 0) {
        int in_fd = open("/dev/null", O_RDONLY);
        int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        // _exit skips the exit handlers and stream buffers copied from the test process. 127 means
        // the program could not be started, 126 above that its directory could not be entered.
        _exit(127);
    }
    // No child was made: status stays -1 and the texts stay empty.
    if (pid < 0) return result;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    bool timed_out = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, so that no zombie is left behind.
            waitpid(pid, &status, 0);
            timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Tested first, because the child killed above would otherwise count as 128 + 9 = 137.
    if (timed_out) result.status = -1;
    else if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    result.out = read_host_file(out);
    result.err = read_host_file(err);
    result.snap_file = read_host_file(snap);
    result.snaps = split_snaps(result.snap_file);
    return result;
}

}  // namespace talyx::test
