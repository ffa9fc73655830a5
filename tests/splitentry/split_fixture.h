#pragma once
// The split-entry tests' world: the target C:\SURVEY.EDF (three items, ",", cushion 5, in the form the
// definition writer gives it) with numbered records, the program's own files in C:\PROG\ (a stand-in
// program TALYX, TALYX.INI, TALYX.HLP, TALYX.DEF naming the target), and floppy disks as host folders
// mapped as drive A:. Parts are data sets of records "p<k>" whose second record was moved once.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "maintenance/maintenance_survey.h"
#include "support/host_files.h"
#include "support/run_talyx.h"

namespace talyx::test {

inline const std::string program_stand_in = "#!/bin/sh\necho TALYX\n";
inline const std::string site_config_text = "COLOR0=E1\r\n";
inline const std::string program_environment = "C:\\\r\nC:\\SURVEY.EDF\r\n5\r\nC:\\PROG\\TEMPFILE.$$$\r\n1\r\n,\r\n";

inline constexpr const char* garbage = "\xBA\xDE\xD0\x24";  // the first bytes of an abandoned copy

// A data set's data and pointer files.
struct DataFiles {
    std::string rsd;
    std::string eps;
};

inline std::string numbered_record(const std::string& key, std::int32_t k, char separator = ',') {
    return std::to_string(k) + separator + key + std::to_string(k) + separator + "x" + separator + "*****\r\n";
}

// Records first .. first + count - 1, in ID order.
inline DataFiles numbered_records(std::int32_t first, std::int32_t count, char separator = ',') {
    DataFiles f;
    std::vector<std::int32_t> offsets;
    for (std::int32_t k = first; k < first + count; ++k) {
        offsets.push_back(static_cast<std::int32_t>(f.rsd.size()));
        f.rsd += numbered_record("r", k, separator);
    }
    f.eps = pointer_bytes(offsets);
    return f;
}

// A part of count records "p1" .. (count >= 2): record 2 was moved once, its old copy (marked as garbage)
// stays after record 1 and its live copy lies at the end.
inline DataFiles part_records(std::int32_t count, char separator = ',') {
    DataFiles f;
    std::vector<std::int32_t> offsets(static_cast<std::size_t>(count));
    f.rsd = numbered_record("p", 1, separator);
    f.rsd += std::string(garbage, 4) + numbered_record("p", 2, separator).substr(4);
    for (std::int32_t k = 3; k <= count; ++k) {
        offsets[static_cast<std::size_t>(k - 1)] = static_cast<std::int32_t>(f.rsd.size());
        f.rsd += numbered_record("p", k, separator);
    }
    offsets[1] = static_cast<std::int32_t>(f.rsd.size());
    f.rsd += numbered_record("p", 2, separator);
    f.eps = pointer_bytes(offsets);
    return f;
}

// The live records of a part in ID order, as a merge appends them.
inline std::string part_live_records(std::int32_t count, char separator = ',') {
    std::string out;
    for (std::int32_t k = 1; k <= count; ++k) out += numbered_record("p", k, separator);
    return out;
}

// The pointer file of a target of old_count records in ID order after count records of a part were
// appended (each record of the same length as numbered_record gives).
inline std::string merged_pointers(const DataFiles& target, std::int32_t count, char separator = ',') {
    std::string eps = target.eps;
    std::int32_t at = static_cast<std::int32_t>(target.rsd.size());
    for (std::int32_t k = 1; k <= count; ++k) {
        eps += pointer_bytes({at});
        at += static_cast<std::int32_t>(numbered_record("p", k, separator).size());
    }
    return eps;
}

// Every regular file below a host folder (lock files left out: they stay by design), by relative name.
inline std::vector<std::pair<std::string, std::string>> folder_files(const std::filesystem::path& dir) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || e.path().extension() == ".$$L") continue;
        out.emplace_back(std::filesystem::relative(e.path(), dir).string(), read_host_file(e.path()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The target of 100 records on C:, the program's files in C:\PROG\ and an empty disk in A:, for runs of
// the real program.
struct SplitDisks {
    TempDir dir;
    std::filesystem::path c = dir.path / "c", a = dir.path / "a";
    DataFiles target = numbered_records(1, 100);

    explicit SplitDisks(bool own_files = true) {
        dir.write("c/SURVEY.EDF", survey_definition());
        dir.write("c/SURVEY.RSD", target.rsd);
        dir.write("c/SURVEY.EPS", target.eps);
        dir.write("c/PROG/TALYX.DEF", program_environment);
        dir.write("c/PROG/TALYX", program_stand_in);
        std::filesystem::permissions(c / "PROG" / "TALYX", std::filesystem::perms::owner_all);
        if (own_files) {
            dir.write("c/PROG/TALYX.INI", site_config_text);
            dir.write("c/PROG/TALYX.HLP", read_host_file(TALYX_HELP_FILE));
        }
        std::filesystem::create_directories(a);
    }
    // A part on the disk in A:.
    void put_part(const std::string& name, const DataFiles& part, const std::string& definition) const {
        write_host_file(a / (name + ".EDF"), definition);
        write_host_file(a / (name + ".RSD"), part.rsd);
        write_host_file(a / (name + ".EPS"), part.eps);
    }
    RunResult run(const std::string& keys, const std::string& a_options = "") const {
        RunOptions o = on_drive_c(c, ";A=" + a.string() + a_options);
        o.keys = keys;
        return run_talyx(o);
    }
    std::string on_c(const std::string& name) const { return read_host_file(c / name); }
    std::string on_a(const std::string& name) const { return read_host_file(a / name); }
};

}  // namespace talyx::test
