// The import's CSV records, read here or parsed ahead on the reader's lent workers (maintenance/
// csv_blocks.h): a worker reads the chosen fields of each record of its block exactly as the import
// reads the file (then on past the line end), the caller takes the records in order and reads on itself
// where the blocks leave off.
#include "maintenance/import_records.h"

#include <algorithm>
#include <vector>

#include "maintenance/csv_blocks.h"

namespace talyx {

namespace {

struct ParseSettings {
    int chosen = 0;
    std::uint8_t separator = ',';
    bool utf8 = false;
};

// The records a worker parsed from one block: written by the worker, read by the caller after it took
// the block.
struct alignas(64) ParsedRecords {
    std::string values;
    std::vector<std::uint8_t> sizes;  // chosen per record
    std::vector<std::size_t> ends;    // where each record's values end in values
    std::size_t records = 0;
    std::string raw;
};

}  // namespace

struct ImportParse {
    ParseSettings settings;
    std::vector<ParsedRecords> parsed;    // one per slot of the blocks
    CsvBlocks blocks;                     // after parsed: its posted blocks are waited for first
    const CsvBlockWork* block = nullptr;  // the block taken, none before the first
    std::size_t record = 0;               // the caller's place in it
};

namespace {

void parse_block(void* job, CsvBlockWork& w) {
    ImportParse& p = *static_cast<ImportParse*>(job);
    const ParseSettings& s = p.settings;
    ParsedRecords& b = p.parsed[w.slot];
    const auto chosen = static_cast<std::size_t>(s.chosen);
    const std::size_t len = w.bytes.size();
    CsvReader r;
    r.source.memory = w.bytes;
    r.utf8 = s.utf8;
    b.values.clear();
    b.sizes.clear();
    b.ends.clear();
    // About as many bytes of values as of CSV: reserved once, so that they do not grow twofold.
    b.values.reserve(len + len / 8 + 64);
    b.records = 0;
    while (r.source.at < len) {
        const std::size_t values_before = b.values.size(), sizes_before = b.sizes.size();
        r.source.ran_out = false;
        b.sizes.resize(sizes_before + chosen);
        read_import_record(r, s.chosen, s.separator, b.values, b.sizes.data() + sizes_before, b.raw);
        skip_to_next_block_record(r);
        if (r.source.ran_out && !w.file_end) {
            b.values.resize(values_before);
            b.sizes.resize(sizes_before);
            return;
        }
        ++b.records;
        b.ends.push_back(b.values.size());
        w.end = r.source.at;
    }
}

}  // namespace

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
    p->settings = {chosen, separator, reader.utf8};
    p->parsed.resize(csv_block_slots);
    if (p->blocks.start(csv, file_pos(csv), size, parse_block, p.get(), p->parsed.size()) == 0) return;
    ahead = std::move(p);
}

ImportRecords::~ImportRecords() = default;

ImportValues ImportRecords::read_here(int& error) {
    if (!first) skip_to_next_record(reader);
    first = false;
    values.clear();
    read_import_record(reader, chosen, separator, values, sizes.data(), raw);
    error = reader.source.error;
    return {values.data(), sizes.data(), values.size()};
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
        if (p.block == nullptr) {
            p.block = p.blocks.take();
            p.record = 0;
            if (p.block == nullptr) {
                read_on_from(p.blocks.resume_at());
                return read_here(error);
            }
        }
        const ParsedRecords& b = p.parsed[p.block->slot];
        if (p.record < b.records) {
            const std::size_t from = p.record == 0 ? 0 : b.ends[p.record - 1];
            const ImportValues v{b.values.data() + from, b.sizes.data() + p.record * static_cast<std::size_t>(chosen),
                                 b.ends[p.record] - from};
            ++p.record;
            ++ahead_count;
            error = 0;
            return v;
        }
        if (!p.blocks.goes_on()) {  // the next record does not start where the block was cut
            read_on_from(p.blocks.resume_at());
            return read_here(error);
        }
        p.blocks.release();
        p.block = nullptr;
    }
}

}  // namespace talyx
