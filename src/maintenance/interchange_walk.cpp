// The export and import walks: lines built in one buffer and written in large blocks; the import reads
// the CSV file as it goes and writes each record in place or appended.
#include "maintenance/interchange_walk.h"

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "maintenance/csv_format.h"
#include "program/program_state.h"

namespace talyx {

namespace {

constexpr std::size_t write_block = 1 << 20;

bool flush_block(DosFile& out, std::string& block) {
    const bool ok = block.empty() || file_write(out, block) == io::ok;
    block.clear();
    return ok;
}

}  // namespace

int export_range(RecordStream& stream, const ExportSpec& spec, DosFile& out, const WalkPoll& poll,
                 std::int32_t& failed_id) {
    const int n = store().definition.item_count;
    const ItemFlags& flags = *spec.flags;
    std::string block;
    block.reserve(write_block + 4096);
    std::string line;  // a UTF-8 line is built here first, then converted into the block
    for (std::int32_t id = spec.start; id <= spec.end; ++id) {
        failed_id = id;
        // A stop keeps the lines written so far, as a partial file.
        if (poll && poll(id)) return flush_block(out, block) ? walk::stopped : walk::write_failed;
        std::int32_t length = 0;
        const int status = stream_record(stream, id, length);
        if (status != record_status::read) return flush_block(out, block) ? status : walk::write_failed;
        std::string& to = spec.utf8 ? line : block;
        if (spec.utf8) line.clear();
        bool first = true;
        for (int i = 1; i <= n; ++i) {
            const std::uint8_t f = flags[static_cast<std::size_t>(i)];
            if (!(f & item_flag::selected)) continue;
            if (!first) to += spec.csv ? ',' : ' ';
            first = false;
            const std::string_view value = stream_field(stream, i);
            if (spec.csv)
                append_csv_value(to, value, (f & item_flag::character_type) != 0);
            else
                append_text_export_value(to, value, spec.placeholder);
        }
        to += "\r\n";
        if (spec.utf8) block += encode_line(line, true);
        if (block.size() >= write_block && !flush_block(out, block)) return walk::write_failed;
    }
    return flush_block(out, block) ? walk::done : walk::write_failed;
}

namespace {

int import_ids(DosFile& csv, const ImportSpec& spec, const WalkPoll& poll, std::int32_t& failed_id) {
    const int n = store().definition.item_count;
    const ItemFlags& flags = *spec.flags;
    CsvReader reader;
    reader.source.file = &csv;
    start_csv_reader(reader);
    std::string raw;
    for (std::int32_t id = spec.start; id <= spec.end; ++id) {
        failed_id = id;
        if (poll && poll(id)) return walk::stopped;
        if (id > spec.start) skip_to_next_record(reader);
        std::int32_t length = 0;
        if (id <= store().record_count) {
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
            stored = store_text(store().record_values, i, clean_csv_value(raw, reader.utf8, program().env.separator),
                                tally);
        }
        settle_tally(tally);
        if (!stored) return walk::no_memory;
        if (reader.source.error != 0) return reader.source.error;
        if (!write_record(store().record_values, id, length)) return walk::write_failed;
    }
    return walk::done;
}

}  // namespace

int import_range(DosFile& csv, const ImportSpec& spec, const WalkPoll& poll, std::int32_t& failed_id) {
    // One pass of record writes: the in-place rewrites are gathered, and what is gathered is written
    // at the end of the walk (a stop or a failure included) before anything is reported.
    begin_record_pass();
    const int rc = import_ids(csv, spec, poll, failed_id);
    if (!end_record_pass() && (rc == walk::done || rc == walk::stopped)) return walk::write_failed;
    return rc;
}

}  // namespace talyx
