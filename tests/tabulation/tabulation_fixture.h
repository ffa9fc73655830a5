#pragma once
// The data set SURVEY of the jobs' shared tests (jobkit/jobkit_fixture.h) for the in-process tests of the
// tabulation, with the cross-set script of the work file.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "jobkit/jobkit_fixture.h"
#include "tabulation/cross_script.h"
#include "text/sjis.h"

namespace talyx::testing_tabulation {

class TabulationTest : public testing_jobkit::JobKitTest {
protected:
    // Puts a cross-set script into the work file (CR LF lines) and takes its stamp as the entry screen
    // does.
    ScriptStamp put_script(const std::vector<std::string>& lines) {
        put_block(lines);
        DosFile f;
        ScriptStamp s;
        EXPECT_EQ(file_open(f, "C:\\TEMPFILE.$$$", OpenMode::read), io::ok);
        EXPECT_EQ(file_get_time(f, s.date, s.time), io::ok);
        EXPECT_EQ(file_close(f), io::ok);
        return s;
    }
};

}  // namespace talyx::testing_tabulation
