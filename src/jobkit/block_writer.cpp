#include "jobkit/block_writer.h"

namespace talyx {

namespace {
constexpr std::size_t out_block = 1 << 20;
// Room past a block for the bytes that fill it: the pending bytes never outgrow it (a record is far
// smaller), so the block is never copied into one twice its size.
constexpr std::size_t out_room = out_block + (256 << 10);
}  // namespace

void put_bytes(BlockWriter& out, const char* data, std::size_t n) {
    if (out.pending.capacity() < out_room) out.pending.reserve(out_room);
    out.pending.append(data, n);
    out.written += static_cast<std::int64_t>(n);
    if (out.pending.size() >= out_block && !out.failed) {
        out.failed = file_write(out.file, out.pending) != io::ok;
        out.pending.clear();
    }
}

void put_offset(BlockWriter& out, std::int64_t offset) {
    const auto v = static_cast<std::uint32_t>(offset);
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
                       static_cast<char>(v >> 24 & 0xFF)};
    put_bytes(out, b, 4);
}

bool finish_blocks(BlockWriter& out) {
    if (!out.failed && !out.pending.empty()) out.failed = file_write(out.file, out.pending) != io::ok;
    if (!out.failed) out.failed = file_flush(out.file) != io::ok;
    if (!out.failed) {
        out.failed = file_close(out.file) != io::ok;
    } else {
        close_quietly(out.file);
    }
    return !out.failed;
}

}  // namespace talyx
