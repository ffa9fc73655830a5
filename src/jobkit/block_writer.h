#pragma once
// Output gathered in large blocks, so that a new file of many records gets few large writes (the copy of
// the live records, the design change's conversion): bytes are appended, written whenever a block is
// full, and the file is flushed and closed at the end. A failed write is remembered; nothing more is
// written after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_files.h"

namespace talyx {

struct BlockWriter {
    DosFile file;
    std::string pending;
    std::int64_t written = 0;  // bytes handed on so far plus pending: the file's length
    bool failed = false;
    std::size_t block = std::size_t{1} << 20;  // the most bytes pending
    // A writer whose pending bytes are handed on before this one's (the records before the entries that
    // point at them), or none.
    BlockWriter* before = nullptr;
};

// Appends n bytes. The block is handed on before it would pass its size, so that it never holds more (the
// memory a writer takes stays the same whatever the file's size); a piece of a block or more goes
// straight on after it.
void put_bytes(BlockWriter& out, const char* data, std::size_t n);
inline void put_bytes(BlockWriter& out, std::string_view bytes) { put_bytes(out, bytes.data(), bytes.size()); }
// Appends a pointer entry: the offset as 4 bytes, little-endian.
void put_offset(BlockWriter& out, std::int64_t offset);
// Writes what is pending, flushes and closes the file (closed quietly after a failure). false when any
// write, the flush or the close failed.
[[nodiscard]] bool finish_blocks(BlockWriter& out);

}  // namespace talyx
