#pragma once
// The mutable state of the program's shared services in one struct: the current target, the main menu's
// choice, the exit mode, the settings of the environment file and the site configuration, where the
// program's own files are and the console state captured at start-up.
#include <cstdint>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "program/environment.h"
#include "program/site_config.h"

namespace talyx {

// A lock file this program holds a lock on, and how many of its jobs use it of each kind (the lock is
// exclusive while any of them needs it so).
struct HeldLockFile {
    DosLock lock;
    int shared_users = 0;
    int exclusive_users = 0;
};
// One use of a held lock file (program/job_locks.h).
struct LockHold {
    std::string host_path;  // the lock file; empty when nothing is held
    LockKind kind = LockKind::shared;
    bool held() const { return !host_path.empty(); }
};

struct ProgramState {
    std::string current_target;         // full path of the current data set's definition file, or empty
    std::string target_title;           // its first line
    int menu_choice = 1;                // main-menu item last chosen (1-14); 0 ends the program
    std::uint8_t exit_mode = 0;         // how the console is left at the end
    std::uint32_t data_drive_free = 0;  // free space of the data drive as measured by the record writer
    int messages_shown = 0;             // numbered messages show_error has shown so far
    // A program without a screen (talyx-export) takes the numbered messages here, composed, instead of
    // the message box.
    void (*message_sink)(const std::string& composed) = nullptr;

    Environment env;  // the environment file's settings
    SiteConfig site;  // the site configuration's settings

    std::string program_name = "TALYX";
    std::string program_dir;        // ends in "\"
    bool installed = false;         // an installed program: program_dir is the user's own directory
    std::string home_dir;           // ends in "\"
    std::string program_extension;  // the executable's own extension with its ".", empty for none

    std::uint8_t startup_attr = 0xE1;  // console state captured at start-up
    int startup_line_mode = 25;
    std::vector<HeldLockFile> held_locks;  // the locks this program holds (program/job_locks.h)
    LockHold work_lock;                    // the work file's, from check_work_file to the main menu
};

ProgramState& program();
void reset_program_state();

}  // namespace talyx
