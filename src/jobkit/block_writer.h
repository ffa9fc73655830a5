#pragma once
// Output gathered in large blocks, so that a new file gets few large writes: the record copies of a data
// set, and the files the option jobs write (a rebuilt pointer file, a filtered or converted data file).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_files.h"

namespace talyx {

struct BlockWriter {
    DosFile file;  // created by the caller
    std::string pending;
    std::int64_t written = 0;  // bytes handed on so far plus pending: the file's length
    bool failed = false;       // a write failed: nothing more is handed on
};

// Appends bytes; a full block (1 MiB) is written at once.
void put(BlockWriter& out, const char* data, std::size_t n);
inline void put(BlockWriter& out, std::string_view bytes) { put(out, bytes.data(), bytes.size()); }
// A pointer entry: the offset as four bytes, little-endian.
void put_offset(BlockWriter& out, std::int64_t offset);
// Writes what is pending, flushes and closes the file: false when any write, the flush or the close
// failed. The file is closed either way.
[[nodiscard]] bool finish(BlockWriter& out);

}  // namespace talyx
