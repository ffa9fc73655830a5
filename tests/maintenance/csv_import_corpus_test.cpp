// Every input of the CSV import's corpus (tests/fuzz/corpus/csv_import) through the import's invariant,
// so that an input that once broke it stays mended.
#include <filesystem>

#include <gtest/gtest.h>

#include "support/csv_import_check.h"
#include "support/dos_fixture.h"
#include "support/host_files.h"
#include "support/session.h"

namespace talyx {
namespace {

class CsvImportCorpus : public DosDriveTest {};

TEST_F(CsvImportCorpus, EveryInputKeepsTheInvariant) {
    const std::filesystem::path corpus = std::filesystem::path(TALYX_SOURCE_DIR) / "tests/fuzz/corpus/csv_import";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        test::start_session();
        set_free_space_override('C', 10'000'000);
        const char* broken = test::check_csv_import(test::read_host_file(entry.path().string()));
        EXPECT_EQ(broken, nullptr) << (broken ? broken : "");
        ++inputs;
    }
    EXPECT_GE(inputs, 8);
    set_free_space_override('C', -1);
}

}  // namespace
}  // namespace talyx
