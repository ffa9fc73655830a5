#pragma once
// The invariant the CSV import keeps for any file, shared by the fuzz target and the corpus replay:
// the shape check and the field reader end on every input, every value they give fits a record (at most
// 255 bytes, no separator, CR or LF, no half character at its end), the record writer takes every
// record so built and reads it back unchanged, and the pointer file stays gapless.
#include <string_view>

namespace talyx::test {

// Runs the import's reading and writing over csv on a fresh data set of drive C: (mapped by the
// caller). nullptr when the invariant held, else what broke.
const char* check_csv_import(std::string_view csv);

}  // namespace talyx::test
