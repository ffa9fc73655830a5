/*
 * Runs programs as child processes for the export tests and hands back their exit status and
 * output. The survey is keyed in once per test program and then copied for each test, so a test
 * may damage its copy freely. Commands, scripts and the exporter all go through one fork-and-exec
 * routine, which sends output to files in a temporary directory that are read once the child has
 * ended. The children get an environment without the caller's TALYX variables, and the exporter
 * gets its drive and program directory added to that.
 */
#include "statexport/export_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/host_files.h"

extern char** environ;

namespace talyx::test {
namespace {

const std::filesystem::path& designed_survey() {
    static TempDir made;
    static bool done = false;
    if (!done) {
        // Set before the run, so a failed run is reported once and not repeated by each later
        // test. The checks are EXPECTs because ASSERT cannot be used in a function that returns a
        // value.
        done = true;
        RunOptions o = on_drive_c(made.path);
        o.keys = survey_keys;
        const RunResult r = run_talyx(o);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(made.exists("SURVEY.RSD")) << r.snap_file;
    }
    return made.path;
}

// Returns the exit status, 128 plus the signal number for a killed child (signal 9 gives 137), or
// -1 when fork or wait fails. 126 stands for a directory that cannot be entered, 127 for a program
// that cannot be started. argv[0] has to be a path, as execve does not search PATH.
int run_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::filesystem::path& cwd, const std::filesystem::path& out, const std::filesystem::path& err) {
    std::vector<char*> a, e;
    // execve wants writable, null-terminated arrays. The pointers lead into these copies, which
    // must not change once they are taken.
    std::vector<std::string> args = argv, vars = env;
    for (auto& s : args) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : vars) e.push_back(s.data());
    e.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in_fd = ::open("/dev/null", O_RDONLY);
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in_fd, 0);
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        // The output files are already open here, so a relative path for them counts from the
        // test's directory, not from cwd. _exit keeps the child from running the exit handlers and
        // static destructors it inherited from the test program.
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execve(a[0], a.data(), e.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Drops the variables whose names begin with TALYX, so settings in the developer's shell cannot
// change a result, then appends the given ones.
std::vector<std::string> environment_without_talyx(const std::vector<std::pair<std::string, std::string>>& add) {
    std::vector<std::string> vars;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("TALYX", 0) != 0) vars.emplace_back(*e);
    for (const auto& [k, v] : add) vars.push_back(k + "=" + v);
    return vars;
}

}  // namespace

std::filesystem::path fresh_survey(const TempDir& into) {
    std::filesystem::copy(designed_survey(), into.path,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return into.path;
}

ExportRun run_export(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env) {
    TempDir io;
    std::vector<std::pair<std::string, std::string>> vars = {{"TALYX_DRIVES", "C=" + dir.string()},
                                                             {"TALYX_PROGRAM_DIR", (dir / "PROG").string()}};
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<std::string> argv = {TALYX_EXPORT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    ExportRun r;
    r.status = run_child(argv, environment_without_talyx(vars), dir, io.path / "out", io.path / "err");
    r.out = read_host_file(io.path / "out");
    r.err = read_host_file(io.path / "err");
    return r;
}

CommandRun run_command(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
    TempDir io;
    CommandRun r;
    r.status = run_child(argv, environment_without_talyx({}), cwd, io.path / "out", io.path / "err");
    r.out = read_host_file(io.path / "out");
    // Error output is added on failure alone, so a successful run can be compared exactly and a
    // failed one shows its reason in the mismatch.
    if (r.status != 0) r.out += read_host_file(io.path / "err");
    return r;
}

std::string pandas_python() {
    // Searched for once per test program, since each try starts a Python. The result stays empty
    // when neither path can import pandas.
    static const std::string found = [] {
        for (const char* p : {"/usr/bin/python3", "/usr/local/bin/python3"}) {
            if (::access(p, X_OK) != 0) continue;
            TempDir here;
            if (run_command({p, "-c", "import pandas"}, here.path).status == 0) return std::string(p);
        }
        return std::string();
    }();
    return found;
}

bool have_pspp() { return ::access("/usr/bin/pspp", X_OK) == 0 && ::access("/usr/bin/pspp-convert", X_OK) == 0; }

CommandRun run_python(const std::string& script, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd) {
    // Holds the script until the command has ended. Relative names in args count from cwd, not
    // from here, and callers check first that pandas_python is not empty.
    TempDir io;
    const std::filesystem::path file = io.write("check.py", script);
    std::vector<std::string> argv = {pandas_python(), file.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, cwd);
}

}  // namespace talyx::test
