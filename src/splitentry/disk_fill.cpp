#include "splitentry/disk_fill.h"

#include <cstdint>
#include <vector>

#include "datastore/definition.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "dos/path_utils.h"
#include "jobkit/job_window.h"
#include "jobkit/new_data_set.h"
#include "program/environment.h"
#include "program/file_utils.h"
#include "program/messages.h"
#include "program/program_files.h"
#include "program/program_state.h"
#include "text/sjis.h"

namespace talyx {

namespace {

// A file the disk receives, and whether it was there before this fill.
struct DiskFile {
    std::string path;
    bool existed = false;
};

// The files of the fill that are copied: each source that exists, with its name on the disk.
struct Copy {
    std::string source;
    std::string destination;
};

// The site configuration the program reads when it is the one named after the program (DEVEVA.INI, the
// shared one of a site, is not taken).
std::string own_site_config() {
    const std::string own = program().program_name + ".INI";
    for (const std::string& place : own_file_places(OwnFile::site_config))
        if (name_part(place) == own && file_exists(place)) return place;
    return {};
}

std::vector<Copy> copies(const std::string& root) {
    const ProgramState& p = program();
    std::vector<Copy> out = {{program_file(), root + p.program_name + p.program_extension}};
    // The site configuration named after the program, and the help file the program reads.
    const std::string site = own_site_config();
    if (!site.empty()) out.push_back({site, root + p.program_name + ".INI"});
    const std::string help = find_own_file(OwnFile::help);
    if (!help.empty()) out.push_back({help, root + p.program_name + ".HLP"});
    return out;
}

std::int64_t in_clusters(std::int64_t bytes, std::int64_t cluster) {
    if (cluster <= 0) cluster = 1;
    return (bytes + cluster - 1) / cluster * cluster;
}

Environment disk_environment() {
    Environment e = program().env;
    e.data_dir = "\\";
    e.work_file = "\\TEMPFILE.$$$";
    return e;
}

std::int64_t environment_size(const Environment& e, const std::string& target) {
    return static_cast<std::int64_t>(e.data_dir.size() + target.size() + e.work_file.size()) + 6 * 2 + 6 + 1 + 1;
}

void remove_made(const std::vector<DiskFile>& files) {
    for (const DiskFile& f : files)
        if (!f.existed) ignore_status(dos_delete(f.path));
}

}  // namespace

std::string program_file() {
    const ProgramState& p = program();
    const std::string beside = p.program_dir + p.program_name + p.program_extension;
    if (file_exists(beside)) return beside;
    // A program_dir that holds only the settings (an installed program, a TALYX_PROGRAM_DIR of settings):
    // the executable in its own directory.
    const std::string running = dos_executable_file();
    return running.empty() ? beside : running;
}

bool fill_disk(const DiskFill& disk) {
    const std::vector<Copy> copied = copies(disk.root);
    const std::string base = disk.root + disk.name;
    const std::string environment = disk.root + program().program_name + ".DEF";
    const std::string target = "\\" + disk.name + ".EDF";
    const Environment settings = disk_environment();

    const std::int64_t cluster = cluster_size(disk.root);
    std::int64_t need = in_clusters(environment_size(settings, target), cluster) +
                        in_clusters(definition_size_estimate() + 4 * store().definition.item_count, cluster);
    for (const Copy& c : copied) need += in_clusters(file_size(c.source), cluster);
    if (drive_free_bytes(disk.root) < need) {
        show_error(msg::low_disk_space, box_wait_key, drive_letter_of(disk.root));
        return false;
    }

    std::vector<DiskFile> made;
    const auto touch = [&](const std::string& path) { made.push_back({path, file_exists(path)}); };
    const auto fail = [&](const std::string& file) {
        if (!file.empty()) show_error(msg::write_failed, box_left_open, file);
        remove_made(made);
        return false;
    };
    for (const Copy& c : copied) {
        touch(c.destination);
        if (!copy_file(c.source, c.destination)) return fail(c.destination);
    }
    touch(environment);
    if (!write_environment_file(environment, settings, target)) return fail("");
    touch(base + ".EDF");
    program().current_target = base + ".EDF";
    if (!write_definition()) {
        show_error(msg::job_failed, box_wait_key, sj("転送先ディスクを点検してください。"));
        return fail("");
    }
    for (const char* extension : {".EPS", ".RSD"}) {
        touch(base + extension);
        if (!create_empty(base + extension)) return fail(base + extension);
    }
    return true;
}

}  // namespace talyx
