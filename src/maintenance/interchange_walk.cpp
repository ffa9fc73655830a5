// The export and import walks: lines built in one buffer and written in large blocks; the import reads
// the CSV file as it goes and writes each record in place or appended.
#include "maintenance/interchange_walk.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "maintenance/csv_format.h"
#include "program/program_state.h"

namespace talyx {

namespace {

constexpr std::size_t write_block = 1 << 20;

// A chosen item of an export.
struct ExportItem {
    std::size_t slot;
    bool character_type;
};

// Chosen items of neighbouring slots: their values lie one after another in the record.
struct ExportRun {
    std::size_t first;  // slots first .. first + count - 1
    int count;
};

std::vector<ExportRun> export_runs(const std::vector<ExportItem>& items) {
    std::vector<ExportRun> runs;
    for (const ExportItem& item : items) {
        if (runs.empty() || runs.back().first + static_cast<std::size_t>(runs.back().count) != item.slot)
            runs.push_back({item.slot, 0});
        ++runs.back().count;
    }
    return runs;
}

// The lines of an export gathered in one block of bytes, written when it holds write_block bytes; a line
// is written straight into it, so the block has room past write_block for the longest line.
struct ExportBlock {
    std::vector<char> bytes;
    std::size_t used = 0;
};

bool flush_block(DosFile& out, ExportBlock& block) {
    const bool ok = block.used == 0 || file_write(out, block.bytes.data(), block.used) == io::ok;
    block.used = 0;
    return ok;
}

// The line of the current record at out: the chosen values, a comma (CSV) or a blank between them, CR LF.
template <bool csv>
char* put_export_line(char* out, const RecordStream& stream, const std::vector<ExportItem>& items,
                      std::string_view placeholder) {
    for (const ExportItem& item : items) {
        const std::string_view value = stream.field[item.slot];
        char* end = nullptr;
        if constexpr (csv) {
            if (!item.character_type) end = put_plain_digits(out, value);
            out = end != nullptr ? end : put_csv_value(out, value, item.character_type);
            *out++ = ',';
        } else {
            end = put_plain_text(out, value);
            out = end != nullptr ? end : put_text_export_value(out, value, placeholder);
            *out++ = ' ';
        }
    }
    if (!items.empty()) --out;  // no separator after the last value
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

char* put_export_line(char* out, const RecordStream& stream, const std::vector<ExportItem>& items,
                      const ExportSpec& spec) {
    return spec.csv ? put_export_line<true>(out, stream, items, spec.placeholder)
                    : put_export_line<false>(out, stream, items, spec.placeholder);
}

// The line building of a large export on worker threads. The caller's thread reads every record and
// packs its chosen values into a batch (the sizes, then the bytes with one byte after each value; values
// that lie one after another in the record are copied as one piece); a worker builds the batch's lines
// with the same put_export_line forms; the caller copies the lines into the write block in ID order, so
// the writes (their bytes, sizes and order) are those of the walk on one thread. Only the caller's thread
// touches the files, the reader and the heap budget.
struct LineBatch {
    std::vector<char> packed;
    std::size_t packed_used = 0;
    std::vector<char> lines;
    std::vector<std::uint32_t> line_end;  // per record: the end of its line in lines
    std::int32_t first_id = 0;
    int records = 0;
    bool built = false;
};

struct LineBuilders {
    const std::vector<ExportItem>* items = nullptr;
    bool csv = true;
    std::string_view placeholder;
    std::size_t line_room = 0;
    std::vector<LineBatch> ring;
    std::mutex lock;
    std::condition_variable work_ready, batch_built;
    std::uint64_t submitted = 0, taken = 0;  // batches handed to the workers, and taken by one
    bool stop = false;
    std::vector<std::thread> workers;
    ~LineBuilders() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        work_ready.notify_all();
        for (std::thread& t : workers) t.join();
    }
};

int export_workers_setting = -1;
int export_batch_records_setting = 0;

// The values of a record as they were packed, in the line's form.
template <bool csv>
char* put_packed_line(char* out, const char* packed, const std::vector<ExportItem>& items,
                      std::string_view placeholder) {
    const auto* sizes = reinterpret_cast<const std::uint8_t*>(packed);
    const char* p = packed + items.size();
    for (std::size_t k = 0; k < items.size(); ++k) {
        const std::string_view value(p, sizes[k]);
        p += sizes[k] + 1;
        char* end = nullptr;
        if constexpr (csv) {
            if (!items[k].character_type) end = put_plain_digits(out, value);
            out = end != nullptr ? end : put_csv_value(out, value, items[k].character_type);
            *out++ = ',';
        } else {
            end = put_plain_text(out, value);
            out = end != nullptr ? end : put_text_export_value(out, value, placeholder);
            *out++ = ' ';
        }
    }
    if (!items.empty()) --out;
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

void build_batch(const LineBuilders& b, LineBatch& batch) {
    batch.line_end.resize(static_cast<std::size_t>(batch.records));
    std::size_t used = 0, at = 0;
    for (int r = 0; r < batch.records; ++r) {
        if (batch.lines.size() < used + b.line_room)
            batch.lines.resize(std::max(batch.lines.size() * 2, used + b.line_room));
        char* const start = batch.lines.data() + used;
        const char* packed = batch.packed.data() + at;
        char* const end = b.csv ? put_packed_line<true>(start, packed, *b.items, b.placeholder)
                                : put_packed_line<false>(start, packed, *b.items, b.placeholder);
        used += static_cast<std::size_t>(end - start);
        batch.line_end[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(used);
        // The next record's pack: its sizes tell its length.
        std::size_t length = b.items->size();
        for (std::size_t k = 0; k < b.items->size(); ++k) length += static_cast<std::uint8_t>(packed[k]) + 1u;
        at += length;
    }
}

void build_lines(LineBuilders& b) {
    for (;;) {
        std::uint64_t k = 0;
        {
            std::unique_lock<std::mutex> hold(b.lock);
            b.work_ready.wait(hold, [&] { return b.stop || b.taken < b.submitted; });
            if (b.taken == b.submitted) return;  // stopped, nothing left
            k = b.taken++;
        }
        LineBatch& batch = b.ring[k % b.ring.size()];
        build_batch(b, batch);
        {
            std::lock_guard<std::mutex> hold(b.lock);
            batch.built = true;
        }
        b.batch_built.notify_all();
    }
}

// Starts the workers; false (none running) when the export is small or no thread starts.
bool start_line_builders(LineBuilders& b, std::int64_t records) {
    unsigned workers = 0;
    if (export_workers_setting > 0) {
        workers = static_cast<unsigned>(export_workers_setting);
    } else {
        const unsigned cores = std::thread::hardware_concurrency();
        if (export_workers_setting == 0 || records < 20000 || cores < 2) return false;
        workers = std::min(cores - 1, 3u);
    }
    b.ring.resize(2 * workers + 2);
    // The workers take no signal sent to the program (the terminal's handlers run on the caller's thread).
    sigset_t quiet, before;
    sigfillset(&quiet);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) sigdelset(&quiet, sig);
    pthread_sigmask(SIG_BLOCK, &quiet, &before);
    bool started = true;
    try {
        for (unsigned k = 0; k < workers; ++k) b.workers.emplace_back(build_lines, std::ref(b));
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

// Packs the chosen values of the current record at the end of batch.
void pack_record(const RecordStream& stream, const std::vector<ExportRun>& runs, std::size_t item_count,
                 LineBatch& batch) {
    char* const start = batch.packed.data() + batch.packed_used;
    auto* sizes = reinterpret_cast<std::uint8_t*>(start);
    char* p = start + item_count;
    std::size_t k = 0;
    for (const ExportRun& run : runs) {
        const std::string_view* field = stream.field.data() + run.first;
        int lo = 0, hi = run.count - 1;
        while (lo < run.count && field[lo].empty()) ++lo;
        while (hi > lo && field[hi].empty()) --hi;
        bool together = lo < hi;
        const char* base = lo < run.count ? field[lo].data() : nullptr;
        const char* end = lo < run.count ? field[hi].data() + field[hi].size() : nullptr;
        if (together) {
            const char* const spill = stream.spill.data();
            const std::size_t spill_size = stream.spill.size();
            together = end > base && (spill_size == 0 || ((base < spill || base >= spill + spill_size) &&
                                                          (end <= spill || end > spill + spill_size)));
        }
        std::size_t expect = 0;
        for (int j = 0; j < run.count; ++j) {
            const std::size_t n = field[j].size();
            sizes[k + static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(n);
            if (j >= lo && j <= hi) {
                together &= n == 0 || field[j].data() == base + expect;
                expect += n + 1;
            }
        }
        if (together && expect == static_cast<std::size_t>(end - base) + 1) {
            for (int j = 0; j < lo; ++j) ++p;
            std::memcpy(p, base, expect - 1);
            p += expect;
            for (int j = hi + 1; j < run.count; ++j) ++p;
        } else {
            for (int j = 0; j < run.count; ++j) {
                if (!field[j].empty()) std::memcpy(p, field[j].data(), field[j].size());
                p += field[j].size() + 1;
            }
        }
        k += static_cast<std::size_t>(run.count);
    }
    batch.packed_used += static_cast<std::size_t>(p - start);
    ++batch.records;
}

}  // namespace

void set_export_workers(int workers, int batch_records) {
    export_workers_setting = workers;
    export_batch_records_setting = batch_records;
}

namespace {

// The export walk with the line building on workers (start_line_builders succeeded).
int export_with_builders(RecordStream& stream, const ExportSpec& spec, LineBuilders& b,
                         const std::vector<ExportRun>& runs, DosFile& out, ExportBlock& block, const WalkPoll& poll,
                         std::int32_t& failed_id) {
    const std::size_t item_count = b.items->size();
    const std::size_t pack_room = item_count * (max_text_length + 2);
    const std::size_t pack_limit = std::max<std::size_t>(256 * 1024, 2 * pack_room);
    const int batch_records = export_batch_records_setting > 0 ? export_batch_records_setting : 2048;
    for (LineBatch& batch : b.ring) batch.packed.resize(pack_limit);
    std::uint64_t filled = 0, written = 0;  // batches filled by the caller, and written
    // The lines of the oldest batch into the write block, flushed where the walk on one thread flushes.
    auto write_oldest = [&]() -> bool {
        LineBatch& batch = b.ring[written % b.ring.size()];
        {
            std::unique_lock<std::mutex> hold(b.lock);
            b.batch_built.wait(hold, [&] { return batch.built; });
        }
        std::size_t from = 0;
        for (int r = 0; r < batch.records; ++r) {
            const std::size_t to = batch.line_end[static_cast<std::size_t>(r)];
            std::memcpy(block.bytes.data() + block.used, batch.lines.data() + from, to - from);
            block.used += to - from;
            from = to;
            if (block.used >= write_block && !flush_block(out, block)) {
                failed_id = batch.first_id + r;
                return false;
            }
        }
        ++written;
        return true;
    };
    auto submit = [&] {
        {
            std::lock_guard<std::mutex> hold(b.lock);
            ++b.submitted;
        }
        b.work_ready.notify_one();
        ++filled;
    };
    // Everything read so far written in order; status is what the walk gives when all of it is out.
    auto finish = [&](int status) {
        if (b.ring[filled % b.ring.size()].records > 0) submit();
        while (written < filled)
            if (!write_oldest()) return walk::write_failed;
        return flush_block(out, block) ? status : walk::write_failed;
    };
    for (std::int32_t id = spec.start; id <= spec.end; ++id) {
        LineBatch* batch = &b.ring[filled % b.ring.size()];
        if (batch->records == batch_records || batch->packed_used + pack_room > pack_limit) {
            submit();
            if (filled - written == b.ring.size() && !write_oldest()) return walk::write_failed;
            // The next batch of the ring: its old lines are written.
            batch = &b.ring[filled % b.ring.size()];
            batch->records = 0;
            batch->packed_used = 0;
            batch->built = false;
        }
        if (batch->records == 0) batch->first_id = id;
        failed_id = id;
        if (poll && poll(id)) {
            const int rc = finish(walk::stopped);
            if (rc == walk::stopped) failed_id = id;
            return rc;
        }
        std::int32_t length = 0;
        const int status = stream_record(stream, id, length);
        if (status != record_status::read) {
            const int rc = finish(status);
            if (rc == status) failed_id = id;
            return rc;
        }
        pack_record(stream, runs, item_count, *batch);
    }
    return finish(walk::done);
}

}  // namespace

int export_range(RecordStream& stream, const ExportSpec& spec, DosFile& out, const WalkPoll& poll,
                 std::int32_t& failed_id) {
    const int n = store().definition.item_count;
    const ItemFlags& flags = *spec.flags;
    std::vector<ExportItem> items;
    // The longest line: every value at its longest form (the stream's values hold at most 255 bytes).
    std::size_t line_room = 2;
    for (int i = 1; i <= n; ++i) {
        const std::uint8_t f = flags[static_cast<std::size_t>(i)];
        if (!(f & item_flag::selected)) continue;
        items.push_back({static_cast<std::size_t>(i), (f & item_flag::character_type) != 0});
        line_room += 1 + std::max(csv_value_room(max_text_length), spec.placeholder.size() + max_text_length);
    }
    // A UTF-8 line is built apart first and converted into the block: a character takes up to three bytes.
    std::vector<char> line(spec.utf8 ? line_room : 0);
    ExportBlock block;
    block.bytes.resize(write_block + (spec.utf8 ? 3 : 1) * line_room);
    if (!spec.utf8 && !items.empty() && spec.end >= spec.start) {
        LineBuilders builders;
        builders.items = &items;
        builders.csv = spec.csv;
        builders.placeholder = spec.placeholder;
        builders.line_room = line_room;
        if (start_line_builders(builders, std::int64_t{spec.end} - spec.start + 1))
            return export_with_builders(stream, spec, builders, export_runs(items), out, block, poll, failed_id);
    }
    for (std::int32_t id = spec.start; id <= spec.end; ++id) {
        failed_id = id;
        // A stop keeps the lines written so far, as a partial file.
        if (poll && poll(id)) return flush_block(out, block) ? walk::stopped : walk::write_failed;
        std::int32_t length = 0;
        const int status = stream_record(stream, id, length);
        if (status != record_status::read) return flush_block(out, block) ? status : walk::write_failed;
        char* const at = block.bytes.data() + block.used;
        if (spec.utf8) {
            const char* end = put_export_line(line.data(), stream, items, spec);
            const std::string utf8 =
                encode_line(std::string_view(line.data(), static_cast<std::size_t>(end - line.data())), true);
            block.used += static_cast<std::size_t>(std::copy(utf8.begin(), utf8.end(), at) - at);
        } else {
            block.used += static_cast<std::size_t>(put_export_line(at, stream, items, spec) - at);
        }
        if (block.used >= write_block && !flush_block(out, block)) return walk::write_failed;
    }
    return flush_block(out, block) ? walk::done : walk::write_failed;
}

namespace {

// What one record of the import did.
enum class Step { done, fell_back, failed };

// The common record, read in place: the old record in the plain shape in the data file's read buffer
// and the heap ample, so that its values need not be stored in the record value table at all. The new
// record's bytes are built from the CSV fields and the old values, and the table is charged once with
// the sizes read_record and the stores would have left. Gives fell_back (nothing read or changed) when
// the record is not of that kind.
// Room the walk reuses from record to record (it is large: a view per slot).
struct ImportRoom {
    BufferedRecord old;
    std::array<std::uint8_t, table_slots> sizes;  // the bytes each slot ends with
    std::string raw, items;
};

Step import_buffered(CsvReader& reader, std::int32_t id, const ItemFlags& flags, ImportRoom& room, int& rc) {
    const int n = store().definition.item_count;
    ItemTable& values = store().record_values;
    BufferedRecord& old = room.old;
    if (!heap_ample_for(n + 1) || !buffered_record(id, old)) return Step::fell_back;
    const std::uint8_t separator = program().env.separator;
    std::array<std::uint8_t, table_slots>& sizes = room.sizes;
    std::string& items = room.items;
    std::string& raw = room.raw;
    items.clear();
    for (int i = 1; i <= n; ++i) {
        const std::size_t before = items.size();
        if (flags[static_cast<std::size_t>(i)] & item_flag::selected) {
            std::string_view field;
            if (!next_plain_field(reader, field)) {
                ignore_status(static_cast<int>(read_csv_field(reader, raw)));
                field = raw;
            }
            if (!reader.utf8 && clean_as_it_is(field, separator)) items += field;
            else if (!field.empty()) append_clean_csv_value(items, field, reader.utf8, separator);
        } else {
            items += old.field[static_cast<std::size_t>(i)];
        }
        sizes[static_cast<std::size_t>(i - 1)] = static_cast<std::uint8_t>(items.size() - before);
        items += static_cast<char>(separator);
    }
    sizes[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(old.field[static_cast<std::size_t>(n + 1)].size());
    charge_sizes(values, std::span<const std::uint8_t>(sizes.data(), static_cast<std::size_t>(n + 1)));
    if (reader.source.error != 0) {
        rc = reader.source.error;
        return Step::failed;
    }
    if (items.size() < static_cast<std::size_t>(old.length)) {
        const Rewrite done = rewrite_in_place(values, id, old, items);
        if (done == Rewrite::written) return Step::done;
        if (done == Rewrite::failed) {
            rc = walk::write_failed;
            return Step::failed;
        }
    }
    // A record that grows moves: the table gets the texts it was charged for, and write_record appends.
    std::size_t at = 0;
    for (int i = 1; i <= n; ++i) {
        const std::size_t size = sizes[static_cast<std::size_t>(i - 1)];
        values.text[static_cast<std::size_t>(i)].assign(items, at, size);
        at += size + 1;
    }
    values.text[static_cast<std::size_t>(n + 1)] = old.field[static_cast<std::size_t>(n + 1)];
    if (write_record(values, id, old.length)) return Step::done;
    rc = walk::write_failed;
    return Step::failed;
}

int import_ids(DosFile& csv, const ImportSpec& spec, const WalkPoll& poll, std::int32_t& failed_id) {
    const int n = store().definition.item_count;
    const ItemFlags& flags = *spec.flags;
    CsvReader reader;
    reader.source.file = &csv;
    start_csv_reader(reader);
    auto room = std::make_unique<ImportRoom>();
    room->items.reserve(static_cast<std::size_t>(n + 1) * (max_text_length + 1) + 2);
    std::string& raw = room->raw;
    for (std::int32_t id = spec.start; id <= spec.end; ++id) {
        failed_id = id;
        if (poll && poll(id)) return walk::stopped;
        if (id > spec.start) skip_to_next_record(reader);
        std::int32_t length = 0;
        if (id <= store().record_count) {
            int rc = 0;
            const Step step = import_buffered(reader, id, flags, *room, rc);
            if (step == Step::failed) return rc;
            if (step == Step::done) continue;
            int status = 0;
            read_record(store().record_values, id, length, status);
            if (status != record_status::read) return status;
        } else if (!empty_slots(store().record_values, 1, n + 1)) {
            return walk::no_memory;
        }
        // One heap tally for the record's values, settled once (as the record reader does).
        HeapTally tally = open_tally();
        bool stored = true;
        for (int i = 1; i <= n && stored; ++i) {
            if (!(flags[static_cast<std::size_t>(i)] & item_flag::selected)) continue;
            ignore_status(static_cast<int>(read_csv_field(reader, raw)));
            stored =
                store_text(store().record_values, i, clean_csv_value(raw, reader.utf8, program().env.separator), tally);
        }
        settle_tally(tally);
        if (!stored) return walk::no_memory;
        if (reader.source.error != 0) return reader.source.error;
        if (!write_record(store().record_values, id, length)) return walk::write_failed;
    }
    return walk::done;
}

}  // namespace

int check_records(std::int32_t start, std::int32_t last, std::int32_t& failed_id) {
    const int n = store().definition.item_count;
    auto room = std::make_unique<ImportRoom>();
    for (std::int32_t id = start; id <= last; ++id) {
        failed_id = id;
        if (heap_ample_for(n + 1) && buffered_record(id, room->old)) {
            for (int i = 1; i <= n + 1; ++i)
                room->sizes[static_cast<std::size_t>(i - 1)] =
                    static_cast<std::uint8_t>(room->old.field[static_cast<std::size_t>(i)].size());
            charge_sizes(store().record_values,
                         std::span<const std::uint8_t>(room->sizes.data(), static_cast<std::size_t>(n + 1)));
            continue;
        }
        std::int32_t length = 0;
        int status = 0;
        read_record(store().record_values, id, length, status);
        if (status != record_status::read) return status;
    }
    return record_status::read;
}

int import_range(DosFile& csv, const ImportSpec& spec, const WalkPoll& poll, std::int32_t& failed_id) {
    // One pass of record writes: the in-place rewrites are gathered, and what is gathered is written
    // at the end of the walk (a stop or a failure included) before anything is reported.
    begin_record_pass();
    const int rc = import_ids(csv, spec, poll, failed_id);
    if (!end_record_pass() && (rc == walk::done || rc == walk::stopped)) return walk::write_failed;
    return rc;
}

}  // namespace talyx
