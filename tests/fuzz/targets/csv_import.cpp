// The CSV import: any file is checked and read field by field to its end, every value fits a record
// (at most 255 bytes, no separator, CR or LF, no half character at its end), the record writer takes
// every record so built and reads it back unchanged, and the pointer file stays gapless.
#include "fuzz/fuzz_support.h"
#include "support/csv_import_check.h"

using namespace talyx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_input(0);
    const char* broken = test::check_csv_import(fuzz::bytes_of(data, size));
    fuzz::check(broken == nullptr, broken == nullptr ? "" : broken);
    return 0;
}
