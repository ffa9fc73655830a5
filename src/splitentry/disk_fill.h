#pragma once
// The file work of one split-entry disk, without a screen: the program with its site configuration and
// help file, an environment file that points at the disk's root, and an empty data set of the design in
// memory under a name of its own.
#include <string>

namespace talyx {

struct DiskFill {
    std::string root;  // the disk's root, "A:\"
    std::string name;  // the base name of its data set
};

// The running program's file: program_dir + program_name + the executable's own extension, else (a
// program_dir that holds only the settings: an installed program, make run) the running executable.
std::string program_file();

// Fills the disk root with, in this order: the program file, TALYX.INI and TALYX.HLP (each when it
// exists), TALYX.DEF (data directory "\", target "\" + name + ".EDF", the work file "\TEMPFILE.$$$",
// the current cushion length, background and separator), name + ".EDF" written from memory with the
// current target switched to it (the caller restores the target), and the empty ".EPS" and ".RSD".
// The room for all of them is tested first. false after the failure's message: 4 (too little room;
// nothing written), 7 naming the disk's file a copy or an empty file failed on, the environment writer's
// 15 or 7, the definition writer's 4 or 7 followed by 8 with "転送先ディスクを点検してください。". The
// files the fill made on the disk are removed again then.
[[nodiscard]] bool fill_disk(const DiskFill& disk);

}  // namespace talyx
