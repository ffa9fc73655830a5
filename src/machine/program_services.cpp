#include "machine/program_services.h"

// What the program asks of DOS besides files: child programs, environment variables, the end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/dos_files.h"
#include "machine/host_interface.h"
#include "machine/machine_services.h"
#include "text/sjis.h"
#include "text/text_utils.h"

namespace talyx {
namespace {

// A host path as one word of the interpreter's line: between single quotes, each quote inside closed,
// escaped and opened again.
std::string quoted_host_path(const std::string& host_path) {
    std::string quoted = "'";
    for (char c : host_path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A program named by a DOS path (a drive letter and a colon, or a "\") runs from the host file that
// the path maps to, quoted for the interpreter; a bare name is looked up on the host's PATH.
std::string host_program(const std::string& program) {
    std::string host_path;
    if (is_dos_program_path(program) && dos_host_path(dos_expand_path(program), host_path) == 0)
        return quoted_host_path(host_path);
    return sjis_to_utf8(program);
}

// The host directory of the current drive's current directory, where a child runs (empty: the host's own).
std::string child_directory() {
    std::string host_dir;
    if (dos_host_path(dos_current_dir(dos_current_drive()), host_dir) != 0) host_dir.clear();
    return host_dir;
}

}  // namespace

// The command interpreter is the program that COMSPEC names (empty on most hosts): run_program with it,
// or with no program, gives the rest of "/C <command line>" to the host's interpreter, and no
// parameters at all start it interactively. Any other program runs with its parameters appended.
int run_program(const std::string& program, const std::string& parameters, bool wait_key) {
    std::string comspec = dos_getenv("COMSPEC");
    std::string params = trim_text(parameters, false);
    std::string command_line;
    bool interpreter =
        program.empty() || (!comspec.empty() && change_case(program, false) == change_case(comspec, false));
    if (interpreter) {
        std::string head = change_case(params.substr(0, 3), false);
        if (head == "/C" || head == "/C ") params = trim_text(params.substr(2), false);
        command_line = sjis_to_utf8(params);
    } else {
        command_line = host_program(program);
        if (!params.empty()) command_line += " " + sjis_to_utf8(params);
    }
    return host().run_child(command_line, child_directory(), wait_key);
}

int run_program_on_file(const std::string& program, const std::string& dos_file, bool wait_key) {
    std::string file;
    if (dos_host_path(dos_expand_path(dos_file), file) != 0) return 127;
    return host().run_child(host_program(program) + " " + quoted_host_path(file), child_directory(), wait_key);
}

bool is_dos_program_path(std::string_view program) {
    return (program.size() >= 2 && program[1] == ':') || find_text("\\", program, 1) > 0;
}

std::string command_interpreter() {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0) return value;
    }
    return "/bin/sh";
}

bool interpreter_found() {
    const std::string interpreter = command_interpreter();
    if (interpreter.find('/') != std::string::npos) return access(interpreter.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (dir.empty()) dir = ".";
        if (access((dir + "/" + interpreter).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) return false;
        start = colon + 1;
    }
}

std::string dos_getenv(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return {};
    int dropped = 0;
    return utf8_to_sjis(value, dropped);
}

void program_exit(int code) {
    host().give_back();
    printer_close();
    std::fflush(stdout);
    std::exit(code);
}

void fatal_error(int code) {
    host().give_back();
    printer_close();
    int status = code >= 1 && code <= 255 ? code : 255;  // an error never ends as success
    std::fprintf(stderr, "TALYX: runtime error %d\n%s%d\n", code,
                 sjis_to_utf8(sj("実行時エラーのため終了しました。エラー番号 ")).c_str(), code);
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace talyx
