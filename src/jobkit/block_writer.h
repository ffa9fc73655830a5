#pragma once
// Output of a new file gathered in large blocks (the staged files of a rewrite), so that a file gets few
// large writes; its length is known as it grows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/dos_files.h"

namespace talyx {

struct BlockWriter {
    DosFile file;  // created by the caller
    std::string pending;
    std::int64_t written = 0;  // bytes handed on so far plus pending: the file's length
    bool failed = false;       // a write failed: nothing more is written
};

void block_put(BlockWriter& out, const char* data, std::size_t n);
// A pointer file's entry: the offset as 4 bytes, little-endian.
void block_put_offset(BlockWriter& out, std::int64_t offset);
// Writes what is pending, flushes and closes: false when any write, the flush or the close failed.
[[nodiscard]] bool block_finish(BlockWriter& out);

}  // namespace talyx
