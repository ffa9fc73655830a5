// The export and import walks: lines built in one buffer and written in large blocks; the import reads
// the CSV file as it goes and writes each record in place or appended.
#include "maintenance/interchange_walk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "jobkit/csv_format.h"
#include "maintenance/import_records.h"
#include "program/program_state.h"

namespace talyx {

namespace {

constexpr std::size_t write_block = 1 << 20;

// A chosen item of an export. run: how many chosen items from this one on (at most max_run) are items
// of neighbouring slots (CSV: numeric items).
struct ExportItem {
    std::size_t slot;
    bool character_type;
    int run = 1;
};

constexpr int max_run = 16;

// 80h in each byte of x that is a comma, exactly those bytes.
inline std::uint64_t comma_bytes(std::uint64_t x) {
    using plain_value::ones;
    const std::uint64_t y = x ^ (',' * ones);
    return ~(((y & (0x7F * ones)) + 0x7F * ones) | y | (0x7F * ones));
}

// Whether a byte of a run's values goes out as it stands: CSV a digit, text anything but a blank.
template <bool csv>
bool plain_byte(char c) {
    return csv ? static_cast<unsigned char>(c - '0') <= 9 : c != ' ';
}

// The first byte from p to end that is neither a comma nor plain (plain_byte), or end; the bytes are read
// 8 at a time (the last 8 overlapping the ones before), so there are at least 8 of them.
template <bool csv>
const char* first_not_plain(const char* p, const char* end) {
    for (const char* w = p;; w += 8) {
        if (w > end - 8) w = end - 8;
        std::uint64_t x = 0;
        std::memcpy(&x, w, 8);
        // CSV: each comma raised by 4 to a '0', then digits alone; text: no blank (a comma is none).
        if (csv ? !plain_value::all_digits(x + (comma_bytes(x) >> 7) * 4) : plain_value::has_byte(x, ' ')) {
            for (;; ++w)
                if (*w != ',' && !plain_byte<csv>(*w)) return w;
        }
        if (w == end - 8) return end;
    }
}

// n bytes of a run copied to out, CSV as they stand, text with each comma made a blank (8 at a time, the
// last 8 overlapping the ones before, or one by one when there are fewer).
template <bool csv>
void copy_run(char* out, const char* p, std::size_t n) {
    if constexpr (csv) {
        std::memcpy(out, p, n);
    } else if (n < 8) {
        for (std::size_t k = 0; k < n; ++k) out[k] = p[k] == ',' ? ' ' : p[k];
    } else {
        for (std::size_t k = 0;; k += 8) {
            if (k > n - 8) k = n - 8;
            std::uint64_t x = 0;
            std::memcpy(&x, p + k, 8);
            x -= (comma_bytes(x) >> 7) * (',' - ' ');
            std::memcpy(out + k, &x, 8);
            if (k == n - 8) return;
        }
    }
}

// A line from a record whose separator is a comma: the first values of a run of items (CSV: numeric
// items) that stand one after another in the record (one comma between each two) and go out as they
// stand (CSV: digits alone; text: no blank), as they would be written one by one: the record's bytes
// from the first to the last of them in one copy (text: each comma a blank), and the separator after
// them. A record's values never hold its separator (it is split at every one), so each comma of the bytes
// is one between two values. Gives the end and the number of values taken, or null when fewer than two
// values or fewer than 8 bytes are of that kind. The record's bytes are record_start .. record_end.
template <bool csv>
char* put_plain_run(char* out, const std::string_view* value, int run, std::uintptr_t record_start,
                    std::uintptr_t record_end, int& taken) {
    const char* const start = value[0].data();
    const char* end = start + value[0].size();
    if (value[0].empty() || reinterpret_cast<std::uintptr_t>(start) < record_start) return nullptr;
    int m = 1;
    for (; m < run && value[m].data() == end + 1 && !value[m].empty() &&
           reinterpret_cast<std::uintptr_t>(end) < record_end && *end == ',';
         ++m)
        end = value[m].data() + value[m].size();
    if (m < 2 || end - start < 8 || reinterpret_cast<std::uintptr_t>(end) > record_end) return nullptr;
    if (const char* const bad = first_not_plain<csv>(start, end); bad != end) {
        m = 0;  // the values wholly before the byte
        while (value[m].data() + value[m].size() <= bad) ++m;
        if (m < 2) return nullptr;
        end = value[m - 1].data() + value[m - 1].size();
    }
    const auto n = static_cast<std::size_t>(end - start);
    copy_run<csv>(out, start, n);
    out[n] = csv ? ',' : ' ';
    taken = m;
    return out + n + 1;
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

// Lines the reader's workers built one after another in their own buffer, written from there in one
// piece (no copy into the block): the run goes out before the reader moves past them, before a line of
// another kind goes into the block, and when it holds write_block bytes.
struct LineRun {
    const char* at = nullptr;
    std::size_t size = 0;
};

bool flush_run(DosFile& out, LineRun& run) {
    const bool ok = run.size == 0 || file_write(out, run.at, run.size) == io::ok;
    run.size = 0;
    return ok;
}

// Everything gathered so far, in the order of the lines: a run and the block are never both non-empty.
bool flush_lines(DosFile& out, ExportBlock& block, LineRun& run) {
    const bool ok = flush_run(out, run);
    return flush_block(out, block) && ok;
}

// The line of the current record at out: the chosen values, a comma (CSV) or a blank between them, CR LF.
// A value of 1 to 8 bytes with 8 bytes of its record from its start is read as one word, tested with the
// bytes past its end masked, and stored as one word (the line has room past its end): no branch on its
// length. The record's bytes run from length bytes before the cushion to the cushion's end.
template <bool csv>
char* put_export_line(char* out, const std::string_view* field, int item_count, const std::vector<ExportItem>& items,
                      std::string_view placeholder, std::int32_t length, std::uint8_t separator) {
    const std::string_view cushion = field[item_count + 1];
    const auto record_end = reinterpret_cast<std::uintptr_t>(cushion.data()) + cushion.size();
    const std::uintptr_t record_bytes = cushion.size() + static_cast<std::uintptr_t>(std::max(length, 0));
    const std::uintptr_t record_start = record_end - record_bytes;
    // Where a value may start so that 8 bytes from it stay in the record (none without a cushion).
    const std::uintptr_t word_starts = !cushion.empty() && record_bytes >= 8 ? record_bytes - 8 : 0;
    const bool words = word_starts > 0;
    const bool runs = words && separator == ',';
    for (auto it = items.begin(); it != items.end(); ++it) {
        const ExportItem& item = *it;
        if (runs && item.run > 1) {
            int taken = 0;
            if (char* const end =
                    put_plain_run<csv>(out, field + item.slot, item.run, record_start, record_end, taken)) {
                out = end;
                it += taken - 1;
                continue;
            }
        }
        const std::string_view value = field[item.slot];
        const char* const p = value.data();
        const std::size_t n = value.size();
        if (words && n - 1 < 8 && (!csv || !item.character_type) &&
            reinterpret_cast<std::uintptr_t>(p) - record_start <= word_starts) {
            std::uint64_t x = 0;
            std::memcpy(&x, p, 8);
            const std::uint64_t keep = ~std::uint64_t{0} >> (64 - 8 * n);
            const std::uint64_t v = (x & keep) | (0x30 * plain_value::ones & ~keep);
            if (csv ? plain_value::all_digits(v) : plain_value::no_blank(v)) {
                std::memcpy(out, &x, 8);
                out += n;
                *out++ = csv ? ',' : ' ';
                continue;
            }
        }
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
                      const ExportSpec& spec, std::int32_t length) {
    return spec.csv ? put_export_line<true>(out, stream.field.data(), stream.item_count, items, spec.placeholder,
                                            length, stream.separator)
                    : put_export_line<false>(out, stream.field.data(), stream.item_count, items, spec.placeholder,
                                             length, stream.separator);
}

// What the reader's workers need to build a Shift-JIS line, a copy of its own that the builder only
// reads, on cache lines of its own: the workers read it for every record, and on the walk's stack it
// would share a line with what the walk writes for every record (the run, the block's fill, the ID),
// each such write then taking the line back from the workers.
struct alignas(64) ExportLines {
    std::vector<ExportItem> items;
    std::string placeholder;
    int item_count;
    std::uint8_t separator;  // the records'
};

template <bool csv>
char* build_export_line(char* out, const std::string_view* field, std::int32_t length, const void* context) {
    const auto& lines = *static_cast<const ExportLines*>(context);
    return put_export_line<csv>(out, field, lines.item_count, lines.items, lines.placeholder, length, lines.separator);
}

// The workers build the lines while the walk runs; none once it is over (the context is the walk's own).
// build_export_line is pure: it reads only the record's field views and the ExportLines (the chosen
// items and the placeholder, fixed for the walk) and writes only the line at out, so the reader's
// workers may run it while the walk writes.
struct LinesAhead {
    RecordStream& stream;
    LinesAhead(RecordStream& s, const ExportLines& lines, bool csv, std::size_t room) : stream(s) {
        stream_build_lines(s, {csv ? build_export_line<true> : build_export_line<false>, &lines, room, true, 0});
    }
    ~LinesAhead() { stream_build_lines(stream, {}); }
    LinesAhead(const LinesAhead&) = delete;
    LinesAhead& operator=(const LinesAhead&) = delete;
};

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
    // Each item's run of numeric neighbours, counted from the last.
    for (std::size_t k = items.size(); k-- > 1;)
        if ((!spec.csv || (!items[k - 1].character_type && !items[k].character_type)) &&
            items[k].slot == items[k - 1].slot + 1)
            items[k - 1].run = std::min(items[k].run + 1, max_run);
    const auto lines = std::make_unique<const ExportLines>(ExportLines{items, spec.placeholder, n, stream.separator});
    std::optional<LinesAhead> ahead;
    if (!spec.utf8) ahead.emplace(stream, *lines, spec.csv, line_room);
    LineRun run;
    for (std::int32_t id = spec.start; id <= spec.end; ++id) {
        failed_id = id;
        // A stop keeps the lines written so far, as a partial file.
        if (poll && poll(id)) return flush_lines(out, block, run) ? walk::stopped : walk::write_failed;
        if (run.size > 0 && !stream_line_stays(stream, id) && !flush_run(out, run)) return walk::write_failed;
        std::int32_t length = 0;
        const int status = stream_record(stream, id, length);
        if (status != record_status::read) return flush_lines(out, block, run) ? status : walk::write_failed;
        if (const std::string_view built = spec.utf8 ? std::string_view() : stream_line(stream); !built.empty()) {
            if (run.size > 0 && built.data() != run.at + run.size && !flush_run(out, run)) return walk::write_failed;
            if (!flush_block(out, block)) return walk::write_failed;
            if (run.size == 0) run.at = built.data();
            run.size += built.size();
            if (run.size >= write_block && !flush_run(out, run)) return walk::write_failed;
            continue;
        }
        if (!flush_run(out, run)) return walk::write_failed;
        char* const at = block.bytes.data() + block.used;
        if (spec.utf8) {
            const char* end = put_export_line(line.data(), stream, items, spec, length);
            const std::string utf8 =
                encode_line(std::string_view(line.data(), static_cast<std::size_t>(end - line.data())), true);
            block.used += static_cast<std::size_t>(std::copy(utf8.begin(), utf8.end(), at) - at);
        } else {
            block.used += static_cast<std::size_t>(put_export_line(at, stream, items, spec, length) - at);
        }
        if (block.used >= write_block && !flush_block(out, block)) return walk::write_failed;
    }
    return flush_lines(out, block, run) ? walk::done : walk::write_failed;
}

namespace {

// What one record of the import did.
enum class Step { done, fell_back, failed };

// Room the walk reuses from record to record (it is large: a view per slot).
struct ImportRoom {
    BufferedRecord old;
    std::array<std::uint8_t, table_slots> sizes;  // the bytes each slot ends with
    std::string items;
    bool every_item = false;  // every item of the definition is chosen
};

// The common record, read in place: the old record in the plain shape in the data file's read buffer
// and the heap ample, so that its values need not be stored in the record value table at all. The new
// record's bytes are built from the CSV record's values and the old values, and the table is charged once
// with the sizes read_record and the stores would have left. Gives fell_back (nothing read or changed)
// when the record is not of that kind. error: the CSV file's first I/O error so far.
Step import_buffered(const ImportValues& csv, int error, std::int32_t id, const ItemFlags& flags, ImportRoom& room,
                     int& rc) {
    const int n = store().definition.item_count;
    ItemTable& values = store().record_values;
    BufferedRecord& old = room.old;
    // With every item chosen the old record gives only its place, length and cushion.
    if (!heap_ample_for(n + 1)) return Step::fell_back;
    if (!buffered_record(id, old, !room.every_item)) {
        int fill_error = 0;
        const RecordFill fill = fill_for_record(id, fill_error);
        if (fill == RecordFill::failed) {
            rc = fill_error;
            return Step::failed;
        }
        if (fill == RecordFill::not_due || !buffered_record(id, old, !room.every_item)) return Step::fell_back;
    }
    const std::uint8_t separator = program().env.separator;
    std::array<std::uint8_t, table_slots>& sizes = room.sizes;
    std::string& items = room.items;
    // The new record's bytes, sized first and written in place: runs of chosen items in one piece from the
    // CSV record's values (each already followed by the separator).
    const auto selected = [&](int i) { return (flags[static_cast<std::size_t>(i)] & item_flag::selected) != 0; };
    std::size_t total = csv.size;
    if (!room.every_item)
        for (int i = 1; i <= n; ++i)
            if (!selected(i)) total += old.field[static_cast<std::size_t>(i)].size() + 1;
    items.resize(total);
    char* out = items.data();
    const char* value = csv.bytes;
    const std::uint8_t* value_size = csv.sizes;
    if (room.every_item) {
        out = std::copy(value, value + csv.size, out);
        std::copy(value_size, value_size + n, sizes.begin());
    }
    for (int i = room.every_item ? n + 1 : 1; i <= n;) {
        if (selected(i)) {
            const char* const run = value;
            for (; i <= n && selected(i); ++i) {
                sizes[static_cast<std::size_t>(i - 1)] = *value_size;
                value += *value_size++ + 1;
            }
            out = std::copy(run, value, out);
            continue;
        }
        const std::string_view kept = old.field[static_cast<std::size_t>(i)];
        sizes[static_cast<std::size_t>(i - 1)] = static_cast<std::uint8_t>(kept.size());
        out = std::copy(kept.begin(), kept.end(), out);
        *out++ = static_cast<char>(separator);
        ++i;
    }
    sizes[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(old.field[static_cast<std::size_t>(n + 1)].size());
    charge_sizes(values, std::span<const std::uint8_t>(sizes.data(), static_cast<std::size_t>(n + 1)));
    if (error != 0) {
        rc = error;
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
    int chosen = 0;
    for (int i = 1; i <= n; ++i)
        if (flags[static_cast<std::size_t>(i)] & item_flag::selected) ++chosen;
    ImportRecords records(csv, chosen, program().env.separator);
    auto room = std::make_unique<ImportRoom>();
    room->items.reserve(static_cast<std::size_t>(n + 1) * (max_text_length + 1) + 2);
    room->every_item = chosen == n;
    for (std::int32_t id = spec.start; id <= spec.end; ++id) {
        failed_id = id;
        if (poll && poll(id)) return walk::stopped;
        int error = 0;
        const ImportValues csv_values = records.next(error);
        std::int32_t length = 0;
        if (id <= store().record_count) {
            int rc = 0;
            const Step step = import_buffered(csv_values, error, id, flags, *room, rc);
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
        const char* value = csv_values.bytes;
        const std::uint8_t* value_size = csv_values.sizes;
        for (int i = 1; i <= n && stored; ++i) {
            if (!(flags[static_cast<std::size_t>(i)] & item_flag::selected)) continue;
            stored = store_text(store().record_values, i, std::string(value, *value_size), tally);
            value += *value_size++ + 1;
        }
        settle_tally(tally);
        if (!stored) return walk::no_memory;
        if (error != 0) return error;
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
        bool buffered = heap_ample_for(n + 1) && buffered_record(id, room->old);
        if (!buffered && heap_ample_for(n + 1)) {
            int error = 0;
            const RecordFill fill = fill_for_record(id, error);
            if (fill == RecordFill::failed) return error;
            buffered = fill == RecordFill::filled && buffered_record(id, room->old);
        }
        if (buffered) {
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
