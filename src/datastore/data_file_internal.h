#pragma once
// The file checks the record writer and the pointer-file edits share (data_file_*.cpp only).
#include <cstdint>
#include <string_view>

#include "dos/dos_files.h"

namespace talyx {

// Writes bytes at offset and passes them to the host (one counted flush).
[[nodiscard]] int write_at(DosFile& f, std::int64_t offset, std::string_view bytes);
// The bytes at offset, or false when they cannot be read (the read buffer's bytes compared there).
[[nodiscard]] bool bytes_are(DosFile& f, std::int64_t offset, std::string_view expected);
// True when offset is the first byte of a record: the start of the file or the byte after CR LF, inside
// a file of size bytes.
[[nodiscard]] bool at_record_start(DosFile& f, std::int64_t offset, std::int64_t size);
// Cuts the data file back to size, dropping what an unfinished append left behind.
void cut_back(DosFile& f, std::int64_t size);
// Measures the data drive's free space into data_drive_free when it is not known (0).
void measure_data_drive();
// True when bytes more fit the measured free space and a data file ending at end keeps 32-bit offsets;
// otherwise message 16 names the data drive.
[[nodiscard]] bool room_on_data_drive(std::int64_t bytes, std::int64_t end);

}  // namespace talyx
