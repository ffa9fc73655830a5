// The conversion of a CSV file into a data file: record by record with the import's CSV reader, on the
// caller's thread or, on a large file, in blocks on the reader's lent workers (maintenance/csv_blocks.h),
// each block's data lines built by a worker and written by the caller in order.
#include <string>
#include <string_view>
#include <vector>

#include "jobkit/block_writer.h"
#include "jobkit/csv_format.h"
#include "maintenance/csv_blocks.h"
#include "maintenance/option_files.h"
#include "maintenance/option_files_internal.h"

namespace talyx {

namespace {

constexpr std::uint8_t cr = 0x0D, lf = 0x0A;

// Room a record's conversion reuses.
struct ConvertScratch {
    std::string raw, sjis, value;
};

// One field of the conversion appended to out: converted from UTF-8 when the file is; inside a quoted
// part the separator (noted), a CR and an LF become blanks. An unquoted field holds no CR or LF (they end
// it).
void put_converted(std::string& out, std::string_view raw, bool quoted, bool utf8, std::uint8_t separator,
                   ConvertScratch& scratch, bool& separator_seen) {
    if (utf8) {
        bool ascii = true;
        for (const char c : raw) ascii = ascii && static_cast<std::uint8_t>(c) < 0x80;
        if (!ascii) {
            scratch.sjis = utf8_value_to_sjis(raw);
            raw = scratch.sjis;
        }
    }
    if (!quoted) {
        out += raw;
        return;
    }
    std::string& value = scratch.value;
    value.assign(raw);
    for (char& c : value) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b == separator) separator_seen = true;
        if (b == separator || b == cr || b == lf) c = ' ';
    }
    out += value;
}

// What converting the record at the reader's place gave.
enum class Converted {
    line,       // a data line, and the data go on after its line end
    last_line,  // a data line that the end of the data closed
    none,       // no line: the data ended at the record's start, or a read error (the reader's source)
};

// The record at the reader's place as a data line appended to out: its fields with the separator
// between them and CR LF after them. The reader stays at the line end that closed the record.
Converted convert_record(CsvReader& reader, std::string& out, std::uint8_t separator, ConvertScratch& scratch,
                         bool& separator_seen) {
    bool line_start = true;
    for (;;) {
        std::string_view field;
        FieldEnd end = FieldEnd::end_of_data;
        if (next_plain_field(reader, field)) {
            end = reader.last_end;
        } else {
            end = read_csv_field(reader, scratch.raw);
            field = scratch.raw;
        }
        if (reader.source.error != 0) return Converted::none;
        if (end == FieldEnd::end_of_data && line_start && field.empty() && !reader.quoted) return Converted::none;
        put_converted(out, field, reader.quoted, reader.utf8, separator, scratch, separator_seen);
        if (end == FieldEnd::comma) {
            out += static_cast<char>(separator);
            line_start = false;
            continue;
        }
        out += "\r\n";
        return end == FieldEnd::end_of_data ? Converted::last_line : Converted::line;
    }
}

// A reader of the conversion's settings.
CsvReader conversion_reader() {
    CsvReader reader;
    reader.drop_eof_marks = true;
    reader.quote_only_at_start = true;
    return reader;
}

// The data lines a worker built from one block: written by the worker, read by the caller after it took
// the block.
struct alignas(64) ConvertedBlock {
    std::string lines;
    std::int64_t count = 0;
    bool separator_seen = false;
    ConvertScratch scratch;
};

struct ConvertJob {
    std::uint8_t separator = ',';
    bool utf8 = false;
    std::vector<ConvertedBlock> converted;  // one per slot of the blocks
};

void convert_block(void* job, CsvBlockWork& w) {
    ConvertJob& j = *static_cast<ConvertJob*>(job);
    ConvertedBlock& b = j.converted[w.slot];
    const std::size_t len = w.bytes.size();
    CsvReader r = conversion_reader();
    r.source.memory = w.bytes;
    r.utf8 = j.utf8;
    b.lines.clear();
    b.lines.reserve(len + len / 8 + 64);
    b.count = 0;
    b.separator_seen = false;
    while (r.source.at < len) {
        const std::size_t before = b.lines.size();
        const bool seen_before = b.separator_seen;
        r.source.ran_out = false;
        const Converted c = convert_record(r, b.lines, j.separator, b.scratch, b.separator_seen);
        if (c == Converted::line) skip_to_next_block_record(r);
        if (r.source.ran_out && !w.file_end) {
            b.lines.resize(before);
            b.separator_seen = seen_before;
            return;
        }
        if (c != Converted::none) ++b.count;
        w.end = r.source.at;
        if (c != Converted::line) return;
    }
}

// The blocks of in from its reader's place on converted by the workers and written to out in order.
// Gives where the caller's own reading goes on (-1: the workers were not lent, nothing was done).
std::int64_t convert_on_workers(DosFile& in, const CsvReader& reader, std::uint8_t separator, BlockWriter& out,
                                CsvConversion& result) {
    std::int64_t size = 0;
    if (reader.source.error != 0 || file_length(in, size) != io::ok) return -1;
    ConvertJob job;
    job.separator = separator;
    job.utf8 = reader.utf8;
    job.converted.resize(csv_block_slots);
    CsvBlocks blocks;
    if (blocks.start(in, file_pos(in), size, convert_block, &job, job.converted.size()) == 0) return -1;
    // Each block's lines (about a block's size) go straight to the file, without a copy into the writer.
    out.block = csv_block_bytes / 2;
    for (;;) {
        const CsvBlockWork* w = blocks.take();
        if (w == nullptr) return blocks.resume_at();
        const ConvertedBlock& b = job.converted[w->slot];
        put_bytes(out, b.lines);
        result.lines += b.count;
        result.lines_ahead += b.count;
        result.separator_in_quotes = result.separator_in_quotes || b.separator_seen;
        if (out.failed || !blocks.goes_on()) return blocks.resume_at();
        blocks.release();
    }
}

}  // namespace

int convert_csv_file(const std::string& csv, const std::string& output, std::uint8_t separator, CsvConversion& result) {
    result = {};
    DosFile in;
    if (const int rc = file_open(in, csv, OpenMode::read); rc != io::ok) return rc;
    BlockWriter out;
    std::string spare;
    if (!create_beside(output, out, spare)) {
        close_quietly(in);
        return option_file::write_failed;
    }
    CsvReader reader = conversion_reader();
    reader.source.file = &in;
    start_csv_reader(reader);
    if (const std::int64_t resume = convert_on_workers(in, reader, separator, out, result); resume >= 0) {
        const bool utf8 = reader.utf8;
        reader = conversion_reader();
        reader.source.file = &in;
        reader.utf8 = utf8;
        if (file_seek(in, resume) != io::ok) reader.source.error = io::seek_error;
    }
    ConvertScratch scratch;
    std::string line;
    int rc = out.failed ? option_file::write_failed : option_file::done;
    while (rc == option_file::done) {
        line.clear();
        const Converted c = convert_record(reader, line, separator, scratch, result.separator_in_quotes);
        put_bytes(out, line);
        if (out.failed) rc = option_file::write_failed;
        if (c == Converted::none) break;
        ++result.lines;
        if (c == Converted::last_line) break;
        skip_to_next_record(reader);
    }
    if (rc == option_file::done && reader.source.error != 0) rc = reader.source.error;
    close_quietly(in);
    return put_in_place(rc, out, spare, output);
}

}  // namespace talyx
