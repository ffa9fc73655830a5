/*
 * Collects bytes in pending and writes them once the next piece would overflow the block;
 * finish_blocks comes last, writing the remainder.
 */
#include "jobkit/block_writer.h"

namespace talyx {

namespace {

// Pending is emptied even after a failure, so a failed writer's memory stays bounded.
void hand_on(BlockWriter& out) {
    if (!out.failed && !out.pending.empty()) out.failed = file_write(out.file, out.pending) != io::ok;
    out.pending.clear();
}

}  // namespace

void put_bytes(BlockWriter& out, const char* data, std::size_t n) {
    out.written += static_cast<std::int64_t>(n);
    // With block 10 and 8 pending, 2 more bytes still fit; 3 more send the 8 out first and then
    // wait.
    if (out.pending.size() + n > out.block) {
        if (out.before != nullptr) hand_on(*out.before);
        hand_on(out);
        if (n >= out.block) {
            if (!out.failed) out.failed = file_write(out.file, data, n) != io::ok;
            return;
        }
    }
    if (out.pending.capacity() < out.block) out.pending.reserve(out.block);
    out.pending.append(data, n);
}

void put_offset(BlockWriter& out, std::int64_t offset) {
    const auto v = static_cast<std::uint32_t>(offset);
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
                       static_cast<char>(v >> 24 & 0xFF)};
    put_bytes(out, b, 4);
}

bool finish_blocks(BlockWriter& out) {
    hand_on(out);
    if (!out.failed) out.failed = file_flush(out.file) != io::ok;
    // A failed flush also leads to the quiet close, so the file is closed either way.
    if (!out.failed) {
        out.failed = file_close(out.file) != io::ok;
    } else {
        close_quietly(out.file);
    }
    return !out.failed;
}

}  // namespace talyx
