#pragma once
// A data set SURVEY on drive C: (a fresh host directory) for the in-process tests of what the jobs share:
// the definition's paths, the work file and the data directory point there; the screen session is fresh.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "program/program_state.h"
#include "support/dos_fixture.h"
#include "support/session.h"
#include "text/sjis.h"

namespace talyx::testing_jobkit {

class JobKitTest : public DosDriveTest {
protected:
    void SetUp() override {
        DosDriveTest::SetUp();
        test::start_screen_session();
        program().current_target = "C:\\SURVEY.EDF";
        program().env.data_dir = "C:\\";
        program().env.work_file = "C:\\TEMPFILE.$$$";
        store().definition.data_file_path = "C:\\SURVEY.RSD";
        store().definition.pointer_file_path = "C:\\SURVEY.EPS";
    }
    // Items named by names, separator ",", and the records (each "v1,v2,...,*****" without CR LF).
    void use_records(const std::vector<std::string>& names, const std::vector<std::string>& records) {
        store().definition.item_count = static_cast<std::int16_t>(names.size());
        program().env.separator = ',';
        for (std::size_t i = 0; i < names.size(); ++i)
            ASSERT_TRUE(store_text(store().item_names, static_cast<int>(i) + 1, names[i]));
        std::string data, pointers;
        for (const std::string& r : records) {
            const auto p = static_cast<std::uint32_t>(data.size());
            for (int b = 0; b < 4; ++b) pointers += static_cast<char>(p >> (8 * b) & 0xFF);
            data += r + "\r\n";
        }
        put("SURVEY.RSD", data);
        put("SURVEY.EPS", pointers);
    }
    // Lines into the work file, each ended by CR LF (a result block as a job leaves it there, a script).
    void put_block(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        put("TEMPFILE.$$$", text);
    }
};

// Shift-JIS bytes of UTF-8 text with the value mark written as "|".
inline std::string marked(const std::string& utf8) {
    std::string s;
    std::size_t from = 0;
    for (std::size_t bar = utf8.find('|'); bar != std::string::npos; bar = utf8.find('|', from)) {
        s += sj(utf8.substr(from, bar - from)) + static_cast<char>(0xFF);
        from = bar + 1;
    }
    return s + sj(utf8.substr(from));
}

}  // namespace talyx::testing_jobkit
