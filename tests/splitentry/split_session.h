#pragma once
// An in-process session on the split-entry world of split_fixture.h: drive C: on a fresh host folder with
// the target and C:\PROG\, the environment read from its TALYX.DEF, and floppy disks as host folders
// disk1, disk2, ... of which one at a time is mapped as A: (none: A: is a missing folder, state 254).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/data_file.h"
#include "program/environment.h"
#include "program/program_state.h"
#include "splitentry/split_fixture.h"
#include "support/dos_fixture.h"
#include "support/session.h"

namespace talyx::test {

class SplitSession : public DosDriveTest {
protected:
    DataFiles target = numbered_records(1, 100);

    void SetUp() override {
        DosDriveTest::SetUp();
        put("SURVEY.EDF", survey_definition());
        put("SURVEY.RSD", target.rsd);
        put("SURVEY.EPS", target.eps);
        put("PROG/TALYX", program_stand_in);
        put("PROG/TALYX.INI", site_config_text);
        put("PROG/TALYX.DEF", program_environment);
        start_screen_session();
        program().program_dir = "C:\\PROG\\";
        program().home_dir = "C:\\PROG\\";
        program().program_name = "TALYX";
        read_environment();
        set_free_space_override('C', 10'000'000);
        set_free_space_override('A', 1'000'000);
        put_disk(1);
    }
    void TearDown() override {
        close_data_set();
        set_free_space_override('C', -1);
        set_free_space_override('A', -1);
        DosDriveTest::TearDown();
    }
    std::filesystem::path disk(int n) {
        const std::filesystem::path d = std::filesystem::path(root) / ("disk" + std::to_string(n));
        std::filesystem::create_directories(d);
        return d;
    }
    // Disk n in drive A:, or no disk (n = 0); further mappings after it.
    void put_disk(int n, const std::vector<DriveMapping>& more = {}) {
        std::vector<DriveMapping> map = {{'C', root, false}};
        map.push_back({'A', n > 0 ? disk(n).string() : root + "/no-disk", false});
        map.insert(map.end(), more.begin(), more.end());
        set_drive_map(map);
    }
    void put_part(int n, const std::string& name, const DataFiles& part, const std::string& definition) {
        write_host_file(disk(n) / (name + ".EDF"), definition);
        write_host_file(disk(n) / (name + ".RSD"), part.rsd);
        write_host_file(disk(n) / (name + ".EPS"), part.eps);
    }
    std::string on_disk(int n, const std::string& name) { return read_host_file(disk(n) / name); }
    // Runs body on the stages of keys, which must end it; the snapshots taken meanwhile, joined.
    std::string run_stages(std::vector<KeyStage> stages, const std::function<void()>& body) {
        const int before = snapshot_count();
        push_key_stages(std::move(stages));
        EXPECT_TRUE(run_until_keys_run_out(body)) << "the screen wanted more keys";
        std::string pages;
        for (const std::string& s : snapshots_since(before)) pages += s;
        return pages;
    }
};

}  // namespace talyx::test
