#pragma once
// A CSV file parsed ahead on the reader's lent workers, for a job that takes the results in file order
// (the import's records, the conversion's data lines).
//
// The caller's thread reads the file in blocks at offsets (file_read_at: the file's position and buffer
// stay its own) and cuts each after its last LF outside quotes, the quotes counted from the block's
// start (which begins a record, so lies outside quotes), and posts it to a worker. The worker runs the
// job's parse over the block: whole records from its first byte on, with the CSV reader's own code on
// the bytes in memory, noting where the last record it kept ends; a record that would read past the
// block (the block not being the file's last) is left out. The caller takes the blocks in order. A block
// whose records end right where it was cut gives the next block a true record start; one that does not
// (quotes the count took wrongly, a record not ended by an LF outside quotes), a block that could not be
// read or cut, and the file's end leave the rest to the job's own reading on the caller's thread from
// where the last records ended, which meets whatever the file holds there as it always has.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "dos/dos_files.h"
#include "jobkit/csv_format.h"

namespace talyx {

// One block as its worker sees it. The parse reads bytes and file_end and sets end; what it parses goes
// to the job's own output for slot, which the caller reads only after taking the block.
struct CsvBlockWork {
    std::string_view bytes;
    bool file_end = false;  // the bytes reach the end of the file
    std::size_t slot = 0;   // the block's place in the ring: 0 .. slots() - 1
    std::size_t end = 0;    // set by the parse: its records reach this far into bytes
};
// Runs on a worker: pure, it reads only the work's bytes and what job holds fixed for the whole file, and
// writes only the work's end and the job's output of the work's slot.
using CsvBlockParse = void (*)(void* job, CsvBlockWork& work);

// The smallest file the workers are lent for is the reader's (2 MiB); blocks of this size, or as
// set_scan_ahead forces them.
inline constexpr std::size_t csv_block_bytes = std::size_t{512} << 10;
// The most blocks read ahead: one per worker and the caller's (at most 6 workers).
inline constexpr std::size_t csv_block_slots = 7;

struct CsvBlockRing;  // csv_blocks.cpp

class CsvBlocks {
public:
    CsvBlocks();
    ~CsvBlocks();  // waits for the posted blocks, then gives the workers back
    CsvBlocks(const CsvBlocks&) = delete;
    CsvBlocks& operator=(const CsvBlocks&) = delete;

    // Borrows the workers for the bytes of file from offset from (a record start) to size and posts the
    // first blocks. The number of slots, which the job sizes its outputs by before any block is taken;
    // 0 when no workers were lent (the job reads the whole file itself).
    std::size_t start(const DosFile& file, std::int64_t from, std::int64_t size, CsvBlockParse parse, void* job,
                      std::size_t max_slots = csv_block_slots);
    // The next block in file order, parsed; null when none was posted from there on (the file's end was
    // reached by the blocks before, or a block could not be read or cut): the job reads on from
    // resume_at().
    const CsvBlockWork* take();
    // Where the job's own reading goes on: after the last record of the block taken last when it does
    // not end where the block was cut or it reaches the file's end; at the start of the block not posted
    // after a null from take().
    std::int64_t resume_at() const;
    // True when the next block starts where the records of the one taken last end (its records ended at
    // its cut, and the file goes on): the job may take it.
    bool goes_on() const;
    // The block taken last is done with: its slot is filled with the next block and posted.
    void release();

private:
    std::unique_ptr<CsvBlockRing> ring;
};

// The end of the last record in bytes[0, n) by the quotes counted from its start: just after the last LF
// with an even number of double quotes before it (0: none).
std::size_t cut_after_last_record(const char* bytes, std::size_t n);

// In a parse, before the next record of the block: past the line end that closed the last one. The byte
// the reader holds after a lone CR is given back to the block's bytes, where it starts the next record.
inline void skip_to_next_block_record(CsvReader& r) {
    skip_to_next_record(r);
    if (r.has_held) {
        r.has_held = false;
        --r.source.at;
    }
}

}  // namespace talyx
