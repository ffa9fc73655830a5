#pragma once
// The streaming record reader: a whole pass over the records of a data set (tabulation, export,
// clean-up) without read_record's byte-by-byte reads. Both files are read in large sequential blocks;
// while records follow one another in the data file no seek is made (a moved record is fetched from a
// second, small window and the stream goes on where it was). The fields of the current record are
// views into the block, so no value is copied or allocated.
//
// It gives exactly what read_record gives for the same ID (fields, length, status) and charges the
// heap budget as if each record were stored into a value table, once per record, so that status 2
// appears at the same budgets. The data set is only read: the files are opened read-only and never
// created, so a write-protected data set can be read.
//
// On a large data file, worker threads scan the blocks ahead of the caller (record_stream_ahead.cpp):
// the caller's thread reads the pointer entries and decides each block, a worker reads the block's bytes
// and the workers find the fields of its records in memory; stream_record then takes a record's
// precomputed fields when the IDs come in order, and reads everything else as before. Only the caller's
// thread touches the heap budget and the DOS files' positions and buffers; at the close the workers
// finish what they hold and wait, idle, for the next pass.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datastore/item_tables.h"
#include "dos/dos_files.h"
#include "machine/machine.h"

namespace talyx {

using NextRead = std::array<std::uint16_t, table_slots + 2>;

// A block of a file held in memory: bytes from file offset start, len of them valid.
struct StreamWindow {
    std::vector<char> bytes;
    std::int64_t start = 0;
    std::size_t len = 0;
    bool loaded = false;
};

// Builds the output line of a record from its fields (field[1 .. N + 1] as stream_record gives them,
// length as it reports it) at out, giving the end of the line; it may write up to room bytes from out.
// A builder must be pure: the scan-ahead workers call it on their threads, with the context set before
// the pass, while the caller reads on.
using BuildLine = char* (*)(char* out, const std::string_view* field, std::int32_t length, const void* context);
// A builder may make any bytes of a record, not only a line of text (a tally makes a digest of what it
// needs). An end equal to out means no line: the caller then works from the fields.
// A run builder sums up, on the worker too, a run of records scanned together (a share of a block, all
// complete, each with its line): their lines lie one after another from lines, records of them. It writes
// at most room bytes from out and gives the end; out itself when it declines (the caller then reads the
// records one by one). It must be pure as the line builder is.
using BuildRun = char* (*)(char* out, std::size_t room, const char* lines, std::size_t records, const void* context);
struct LineBuilder {
    BuildLine build = nullptr;
    const void* context = nullptr;
    std::size_t room = 0;
    // The caller reads a record's line alone when one was built: the reader then leaves the fields of
    // such a record empty instead of setting them (it still charges the heap for them).
    bool only_line = false;
    std::size_t per_record = 0;  // bytes a line takes as a rule (0: about as many as the record's own)
    BuildRun run = nullptr;      // with only_line: the run builder (none: no runs)
    std::size_t run_room = 0;    // a run's summary takes at most run_room + run_per_record per record
    std::size_t run_per_record = 0;
};

// The workers that scan blocks ahead of the caller, and their blocks; stopped and joined when deleted.
struct ScanAhead;
struct ScanAheadStop {
    void operator()(ScanAhead* a) const;
};
using ScanAheadHold = std::unique_ptr<ScanAhead, ScanAheadStop>;

struct RecordStream {
    DosFile pointers;
    DosFile data;   // the sequential stream
    DosFile moved;  // the same data file for records that lie elsewhere
    bool open = false;
    int item_count = 0;  // N of the definition at the open
    std::uint8_t separator = ',';

    // Pointer entries of IDs first_id .. first_id + entries - 1, read block_entries at a time.
    std::vector<char> pointer_block;
    std::int32_t first_id = 0;
    std::int32_t entries = 0;
    std::int32_t block_entries = 0;

    StreamWindow main;  // the sequential stream
    StreamWindow side;  // records that lie elsewhere (moved to the end of the file)
    std::int64_t data_size = 0;

    // The current record: slot i (1 .. N + 1) as a view; empty slots are empty views.
    std::array<std::string_view, table_slots + 1> field{};
    // The slots a caller reads (all unless stream_only_fields was called); the others stay empty views
    // but are charged all the same.
    std::array<std::uint8_t, table_slots + 2> wanted{};
    std::vector<int> wanted_slots;  // the same as a list, empty when every slot is wanted
    // next_read[c]: the first wanted slot after c (table_slots + 2 when none), so that the reader finds
    // only the places of wanted fields and counts the others.
    NextRead next_read{};
    // What a value table would hold after read_record: nodes per slot (while a shortage is worked out)
    // and their sum, charged to the heap.
    std::array<std::uint16_t, table_slots + 1> nodes{};
    int stored = 0;                // slots 1 .. stored may be non-empty
    std::int64_t held = 0;         // the nodes of slots 1 .. stored together
    std::vector<char> spill;       // values of a record longer than a block (copied, 255 bytes a slot)
    ScanAheadHold ahead;           // none on a small file or when no thread started
    std::int64_t taken_ahead = 0;  // records of this open taken as the workers scanned them
    LineBuilder line_builder;      // the workers build each scanned record's line with it
    std::size_t ahead_block = 0;   // StreamFiles::ahead_block_bytes of the open
    std::string_view line;         // the current record's line built ahead, if any
    bool fields_set = false;       // some slot may hold a view (false: every slot is an empty view)
    Pc98* machine = &pc98();       // whose heap budget the records charge (the machine stays where it is)
};

// Opens both files of the loaded definition for reading. False when either cannot be opened.
[[nodiscard]] bool open_record_stream(RecordStream& s);
// The same on the files of any data set of the given shape (a job that reads two sets side by side).
struct StreamFiles {
    std::string data_file;
    std::string pointer_file;
    int item_count = 0;
    std::uint8_t separator = ',';
    // The scan ahead's block when it is chosen automatically (0: 1 MiB): a job with two streams open at once
    // takes smaller blocks, so that the two hold no more memory than one.
    std::size_t ahead_block_bytes = 0;
};
[[nodiscard]] bool open_record_stream(RecordStream& s, const StreamFiles& files);
// Only these slots are wanted as views from now on (a tally reads a few items of many): the others are
// still found and charged exactly, but give empty views.
void stream_only_fields(RecordStream& s, const std::vector<int>& slots);
// From the next read on, the workers build each record they scan into a line with builder (none when
// builder.build is null; set it to none before the context goes away). The reader's results do not change.
void stream_build_lines(RecordStream& s, const LineBuilder& builder);
// The current record's line as the builder made it, when the workers scanned the record; empty when the
// caller must build it itself. It stays valid until the next stream_record, and through that call too when
// stream_line_stays says so.
inline std::string_view stream_line(const RecordStream& s) { return s.line; }
// Whether reading next_id keeps the lines built so far in the current block where they are (the next
// record is the next of the same block): a caller may then write a run of lines straight from them.
[[nodiscard]] bool stream_line_stays(const RecordStream& s, std::int32_t next_id);
// A run of records the workers scanned and summed up (LineBuilder::run), from the next ID on.
struct StreamRun {
    std::string_view summary;  // what the run builder made
    std::string_view lines;    // the records' lines, one after another
    std::int32_t records = 0;  // IDs id .. id + records - 1; 0: no run here
    std::int64_t need = 0;     // free bytes every record's values need, with the spare node
};
// The run starting at id, the next ID in order, when the workers summed one up there and it ends by
// last_id; records 0 otherwise (the caller reads id with stream_record). Nothing is read yet.
[[nodiscard]] StreamRun stream_run(RecordStream& s, std::int32_t id, std::int32_t last_id);
// Whether the heap holds every record of the run with spare bytes more taken meanwhile (what the caller
// charges while it counts the run): each record would then be read as by stream_record, in full.
[[nodiscard]] bool stream_run_fits(const RecordStream& s, const StreamRun& run, std::int64_t spare);
// Reads the run (after stream_run_fits): as stream_record reading each of its IDs in turn, the heap left
// charged for the last. The summary stays valid until the next read.
void take_stream_run(RecordStream& s, const StreamRun& run);
// Closes both files and gives back what the current record charged to the heap.
void close_record_stream(RecordStream& s);
// Reads record id: its fields become s.field[1 .. N + 1], length as read_record reports it. Returns
// read_record's status (0, 1, 2 or the system's I/O code, 100 beyond the pointer file). After status 2
// the fields are those stored before the shortage (empty where read_record would leave an older value).
int stream_record(RecordStream& s, std::int32_t id, std::int32_t& length);
// Test seam: how the scan ahead is chosen at the next opens. workers < 0: automatic (data files of 2 MiB
// or more when the process may run on two cores or more, datastore/counted_cores.h, one worker per
// further core up to 6, blocks of 1 MiB);
// 0: never; n > 0: n workers on any data file, with blocks of block_bytes, each read with tail_bytes
// more so that a record crossing the block's end by up to that much is still scanned (tiny blocks put
// many records across block ends).
struct ScanAheadSetting {
    int workers = -1;
    std::size_t block_bytes = 0;
    std::size_t tail_bytes = 0;
};
void set_scan_ahead(const ScanAheadSetting& setting);
// The workers scanning ahead for this stream (0: the reader reads alone).
std::size_t scan_ahead_workers(const RecordStream& s);

// The value of item i of the current record (empty outside 1 .. N + 1).
inline std::string_view stream_field(const RecordStream& s, int i) {
    return i >= 1 && i <= table_slots ? s.field[static_cast<std::size_t>(i)] : std::string_view();
}

}  // namespace talyx
