// The import's CSV records, read here or parsed ahead on the reader's lent workers.
//
// Who does what. The caller's thread reads the file in blocks at offsets (file_read_at: the file's
// position and buffer stay its own) and cuts each block after its last LF outside quotes, counting the
// quotes from the block's start (which begins a record, so outside quotes), and hands it to a worker. The
// worker parses the block's records with the CSV reader's own code on the bytes in memory, exactly as
// the import reads the file (each record's chosen fields, then on past its line end), and notes how far
// its records reach: a record that would read past the block's bytes (and the block is not the file's
// last) is left out. The caller takes the records in order. A block whose records end right where it was
// cut gives the next block a true record start; one that does not (quotes the count took wrongly, a
// record not ended by an LF outside quotes), a block that could not be read or cut, and the file's end
// leave the rest to the caller's own reading from where the last records ended, which meets whatever
// the file holds there exactly as the import always has.
#include "maintenance/import_records.h"

#include <algorithm>
#include <vector>

#include "datastore/lent_workers.h"

namespace talyx {

namespace {

constexpr std::size_t import_block = std::size_t{512} << 10;
constexpr std::size_t max_import_block = std::size_t{8} << 20;  // a record longer than this is read here
constexpr std::size_t max_ring = 4;
constexpr char lf = 0x0A, quote = '"';

struct ParseSettings {
    int chosen = 0;
    std::uint8_t separator = ',';
    bool utf8 = false;
};

// One block of the ring. The caller writes the bytes and their place before it posts the block's task,
// the worker writes what it found; the caller reads that after waiting for the task.
struct ParseBlock {
    const ParseSettings* settings = nullptr;
    std::unique_ptr<char[]> bytes;
    std::size_t room = 0;
    std::int64_t from = 0;  // file offset of bytes[0]
    std::size_t len = 0;
    bool file_end = false;  // the bytes reach the end of the file
    bool posted = false;    // false: nothing was handed over from `from` on
    LentTask task;
    // Found by the worker:
    std::string values;
    std::vector<std::uint8_t> sizes;  // chosen per record
    std::size_t records = 0;
    std::size_t end = 0;  // the records reach this far into the bytes
    std::string raw;
};

void parse_block(void* arg) {
    ParseBlock& b = *static_cast<ParseBlock*>(arg);
    const ParseSettings& s = *b.settings;
    const auto chosen = static_cast<std::size_t>(s.chosen);
    CsvReader r;
    r.source.memory = std::string_view(b.bytes.get(), b.len);
    r.utf8 = s.utf8;
    b.values.clear();
    b.sizes.clear();
    // About as many bytes of values as of CSV: reserved once, so that they do not grow twofold.
    b.values.reserve(b.len + b.len / 8 + 64);
    b.records = 0;
    b.end = 0;
    while (r.source.at < b.len) {
        const std::size_t values_before = b.values.size(), sizes_before = b.sizes.size();
        r.source.ran_out = false;
        b.sizes.resize(sizes_before + chosen);
        read_import_record(r, s.chosen, s.separator, b.values, b.sizes.data() + sizes_before, b.raw);
        skip_to_next_record(r);
        if (r.has_held) {  // the byte after a lone CR starts the next record
            r.has_held = false;
            --r.source.at;
        }
        if (r.source.ran_out && !b.file_end) {
            b.values.resize(values_before);
            b.sizes.resize(sizes_before);
            return;
        }
        ++b.records;
        b.end = r.source.at;
    }
}

// The end of the last record in bytes[0, n) by the quotes counted from its start (0: none found).
std::size_t cut_after_last_record(const char* bytes, std::size_t n) {
    std::size_t quotes_before = static_cast<std::size_t>(std::count(bytes, bytes + n, quote));
    for (std::size_t i = n; i-- > 0;) {
        if (bytes[i] == quote) --quotes_before;
        else if (bytes[i] == lf && quotes_before % 2 == 0) return i + 1;
    }
    return 0;
}

}  // namespace

struct ImportParse {
    ParseSettings settings;
    LentWorkers workers;
    std::vector<ParseBlock> ring;
    std::size_t current = 0;
    std::size_t record = 0, value_at = 0;  // the caller's place in the current block
    std::int64_t next_from = 0;            // where the next block to fill starts
    std::int64_t file_size = 0;
    bool ended = false;  // no block is filled any more

    ~ImportParse() { give_back_workers(workers); }

    // Reads and cuts the next block into b and posts it; b stays unposted (from: where it would start)
    // once the file's end is reached or a block cannot be read or cut.
    void fill(const DosFile& file, ParseBlock& b) {
        b.posted = false;
        b.from = next_from;
        if (ended || next_from >= file_size) {
            ended = true;
            return;
        }
        std::size_t want = workers.block_bytes;
        for (;;) {
            const auto left = static_cast<std::size_t>(file_size - b.from);
            want = std::min(want, left);
            if (b.room < want) {
                b.bytes = std::make_unique_for_overwrite<char[]>(want);
                b.room = want;
            }
            std::size_t got = 0;
            if (file_read_at(file, b.from, b.bytes.get(), want, got) != io::ok || got != want) {
                ended = true;
                return;
            }
            b.file_end = want == left;
            const std::size_t cut = b.file_end ? want : cut_after_last_record(b.bytes.get(), want);
            if (cut == 0) {
                if (want >= max_import_block) {
                    ended = true;
                    return;
                }
                want *= 2;
                continue;
            }
            b.len = cut;
            b.file_end = b.file_end && cut == want;
            break;
        }
        next_from = b.from + static_cast<std::int64_t>(b.len);
        b.posted = true;
        post_task(workers, b.task, parse_block, &b);
    }
};

void read_import_record(CsvReader& reader, int chosen, std::uint8_t separator, std::string& values, std::uint8_t* sizes,
                        std::string& raw) {
    for (int k = 0; k < chosen; ++k) {
        const std::size_t before = values.size();
        std::string_view field;
        if (!next_plain_field(reader, field)) {
            ignore_status(static_cast<int>(read_csv_field(reader, raw)));
            field = raw;
        }
        if (!reader.utf8 && clean_as_it_is(field, separator)) values += field;
        else if (!field.empty()) append_clean_csv_value(values, field, reader.utf8, separator);
        sizes[k] = static_cast<std::uint8_t>(values.size() - before);
        values += static_cast<char>(separator);
    }
}

ImportRecords::ImportRecords(DosFile& csv, int chosen_items, std::uint8_t separator_byte)
    : file(csv), chosen(chosen_items), separator(separator_byte) {
    reader.source.file = &csv;
    start_csv_reader(reader);
    values.reserve(static_cast<std::size_t>(chosen) * (max_text_length + 1));
    std::int64_t size = 0;
    if (reader.source.error != 0 || file_length(csv, size) != io::ok) return;
    auto p = std::make_unique<ImportParse>();
    p->next_from = file_pos(csv);
    p->file_size = size;
    const std::size_t n = borrow_workers(p->workers, size - p->next_from, import_block);
    if (n == 0) return;
    p->settings = {chosen, separator, reader.utf8};
    p->ring.resize(std::min(max_ring, n + 1));
    for (ParseBlock& b : p->ring) {
        b.settings = &p->settings;
        p->fill(csv, b);
    }
    ahead = std::move(p);
}

ImportRecords::~ImportRecords() = default;

ImportValues ImportRecords::read_here(int& error) {
    if (!first) skip_to_next_record(reader);
    first = false;
    values.clear();
    read_import_record(reader, chosen, separator, values, sizes.data(), raw);
    error = reader.source.error;
    return {values.data(), sizes.data()};
}

// The workers' blocks are done with: the caller reads on itself from offset, a record's start.
void ImportRecords::read_on_from(std::int64_t offset) {
    ahead.reset();
    const bool utf8 = reader.utf8;
    reader = CsvReader{};
    reader.source.file = &file;
    reader.utf8 = utf8;
    if (file_seek(file, offset) != io::ok) reader.source.error = io::seek_error;
    first = true;
}

ImportValues ImportRecords::next(int& error) {
    if (!ahead) return read_here(error);
    ImportParse& p = *ahead;
    for (;;) {
        ParseBlock& b = p.ring[p.current];
        if (!b.posted) {
            read_on_from(b.from);
            return read_here(error);
        }
        wait_task(p.workers, b.task);
        if (p.record < b.records) {
            const std::uint8_t* sizes_at = b.sizes.data() + p.record * static_cast<std::size_t>(chosen);
            const ImportValues v{b.values.data() + p.value_at, sizes_at};
            for (int k = 0; k < chosen; ++k) p.value_at += sizes_at[k] + std::size_t{1};
            ++p.record;
            ++ahead_count;
            error = 0;
            return v;
        }
        if (b.end != b.len || b.file_end) {  // the next record does not start where the block was cut
            read_on_from(b.from + static_cast<std::int64_t>(b.end));
            return read_here(error);
        }
        p.fill(file, b);
        p.current = (p.current + 1) % p.ring.size();
        p.record = 0;
        p.value_at = 0;
    }
}

}  // namespace talyx
