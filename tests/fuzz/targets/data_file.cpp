// The data and pointer files (.RSD, .EPS) under both separator rules: every record reads without a
// crash; after a rewrite of one ID and an append, the rewritten and the appended ID read back their new
// values and every other ID that read before reads the same as before.
//
// The streaming reader reads every ID as read_record does, alone and with the scan-ahead workers forced
// on in tiny blocks (records across block ends, moved records between blocks), and a record taken from
// the data file's read buffer (buffered_record) reads as read_record reads it.
//
// Input: byte 0 picks the separator (bit 0: CR, else ",") and the item count (bits 1-3: 1..8), byte 1
// the cushion length (0..7), byte 2 the ID to rewrite, byte 3 the new values, byte 4 where the rest is
// split into the pointer file and the data file.
#include "datastore/data_file.h"

#include <algorithm>
#include <vector>

#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "fuzz/fuzz_support.h"
#include "program/program_state.h"

using namespace talyx;

namespace {

constexpr std::int32_t ids_checked = 64;  // the first IDs, enough to meet every kind of entry

struct Read {
    int status = -1;
    std::int32_t length = 0;
    std::vector<std::string> values;  // slots 1 .. N + 1
};

Read read_id(std::int32_t id) {
    Read r;
    read_record(store().record_values, id, r.length, r.status);
    for (int i = 1; i <= store().definition.item_count + 1; ++i)
        r.values.push_back(fetch_text(store().record_values, i));
    return r;
}

std::int32_t entry_of(std::int32_t id) {
    std::int32_t offset = -1;
    if (read_pointer_entry(id, offset) != io::ok) return -1;
    return offset;
}

std::int64_t data_size() {
    std::int64_t size = 0;
    if (file_length(store().data_set.data, size) != io::ok) fuzz::fail("the data file has no size");
    return size;
}

// Values for a record: item i gets a few bytes chosen by seed; some seeds put in a byte the writer must
// refuse (CR, the separator, LF under the separator CR).
std::vector<std::string> new_values(int n, std::uint8_t seed) {
    static const char pool[] = "ab\x82\xA0 *\n,\r\x1A";
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) {
        std::string value;
        const int length = (seed + i * 7) % 6;
        for (int k = 0; k < length; ++k) value += pool[(seed + i * 3 + k * 5) % (sizeof pool - 1)];
        v.push_back(value);
    }
    return v;
}

bool writable(const std::vector<std::string>& values, char separator) {
    for (const std::string& value : values) {
        if (value.find('\r') != std::string::npos || value.find(separator) != std::string::npos) return false;
        if (separator == '\r' && value.find('\n') != std::string::npos) return false;
    }
    return true;
}

// The streaming reader gives every ID the status, length and values read_record gives it, under the
// scan ahead chosen.
void check_stream_against_reader(std::int32_t count, const ScanAheadSetting& scan_ahead) {
    set_scan_ahead(scan_ahead);
    RecordStream s;
    if (!open_record_stream(s)) fuzz::fail("the record stream does not open");
    const std::int32_t last = std::min(count, ids_checked) + 1;  // one beyond the pointer file too
    for (std::int32_t id = 1; id <= last; ++id) {
        std::int32_t length = 0;
        const int status = stream_record(s, id, length);
        const Read r = read_id(id);
        fuzz::check(status == r.status, "the stream and read_record give another status");
        if (status != 0) continue;
        fuzz::check(length == r.length, "the stream and read_record give another length");
        for (std::size_t i = 0; i < r.values.size(); ++i)
            fuzz::check(stream_field(s, static_cast<int>(i) + 1) == r.values[i],
                        "the stream and read_record give another value");
    }
    close_record_stream(s);
    set_scan_ahead(ScanAheadSetting{});
}

// Where buffered_record takes a record from the data file's read buffer (just filled by read_record),
// it gives read_record's length and values; its form without every field answers the same.
void check_buffered_against_reader(std::int32_t count) {
    const std::int32_t last = std::min(count, ids_checked);
    for (std::int32_t id = 1; id <= last; ++id) {
        const Read r = read_id(id);
        BufferedRecord b, lean;
        const bool taken = buffered_record(id, b);
        fuzz::check(buffered_record(id, lean, false) == taken, "the two forms of a buffered record answer apart");
        if (!taken) continue;
        fuzz::check(lean.length == b.length && lean.offset == b.offset &&
                        lean.field[static_cast<std::size_t>(store().definition.item_count + 1)] ==
                            b.field[static_cast<std::size_t>(store().definition.item_count + 1)],
                    "the two forms of a buffered record give another length, place or cushion");
        fuzz::check(r.status == 0 && b.length == r.length && b.offset == entry_of(id),
                    "a buffered record and read_record differ in status, length or place");
        for (std::size_t i = 0; i < r.values.size(); ++i)
            fuzz::check(b.field[i + 1] == r.values[i], "a buffered record and read_record give another value");
    }
}

// Writes values as record id; checks that the result reads back and the others stay as they were.
void write_and_check(std::int32_t id, const std::vector<std::string>& values) {
    const char separator = static_cast<char>(program().env.separator);
    const std::int32_t count = count_records();
    const std::int32_t last = std::min(count, ids_checked);
    std::vector<Read> before;
    std::vector<std::int32_t> entries;
    for (std::int32_t k = 1; k <= last; ++k) {
        before.push_back(read_id(k));
        entries.push_back(entry_of(k));
    }
    const std::int64_t size_before = data_size();
    const std::int32_t old_entry = id <= count ? entry_of(id) : -1;
    Read old;
    if (id <= count) old = read_id(id);
    const std::int32_t old_length = old.status == 0 ? old.length : 0;

    for (std::size_t i = 0; i < values.size(); ++i)
        if (!store_text(store().record_values, static_cast<int>(i) + 1, values[i])) fuzz::fail("no memory");
    const bool ok = write_record(store().record_values, id, old_length);
    fuzz::check(ok == writable(values, separator), "the writer took a value it must refuse, or refused one");
    if (ok) {
        const Read now = read_id(id);
        fuzz::check(now.status == 0, "a written record does not read back");
        fuzz::check(std::equal(values.begin(), values.end(), now.values.begin()),
                    "a written record reads other values");
    } else if (old.status == 0) {
        fuzz::check(read_id(id).values == old.values, "a refused record changed");
    }
    for (std::int32_t k = 1; k <= last; ++k) {
        const Read& was = before[static_cast<std::size_t>(k - 1)];
        const std::int32_t entry = entries[static_cast<std::size_t>(k - 1)];
        // Entries that share the rewritten record's first byte share the record; an entry at the very end
        // of the data file reads as an empty record until something is appended there.
        if (k == id || was.status != 0 || entry == old_entry || entry == size_before) continue;
        const Read now = read_id(k);
        fuzz::check(now.status == 0 && now.values == was.values, "another record changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    fuzz::start_input();
    const char separator = (data[0] & 1) ? '\r' : ',';
    const int n = 1 + (data[0] >> 1) % 8;
    store().definition.item_count = static_cast<std::int16_t>(n);
    store().definition.data_file_path = "C:\\SURVEY.RSD";
    store().definition.pointer_file_path = "C:\\SURVEY.EPS";
    program().env.separator = static_cast<std::uint8_t>(separator);
    program().env.cushion_length = static_cast<std::int16_t>(data[1] % 8);
    const std::string rest = fuzz::bytes_of(data + 5, size - 5);
    const std::size_t split = rest.size() * data[4] / 256;
    fuzz::put_file("SURVEY.EPS", rest.substr(0, split));
    fuzz::put_file("SURVEY.RSD", rest.substr(split));

    fuzz::check(open_data_set(), "the data set does not open");
    const std::int32_t count = count_records();
    check_stream_against_reader(count, ScanAheadSetting{0, 0, 0});
    // Blocks of 16 to 79 bytes with tails of 8 to 23, by the input, and two workers.
    check_stream_against_reader(count, ScanAheadSetting{2, 16u + data[3] % 64u, 8u + data[2] % 16u});
    check_buffered_against_reader(count);
    const std::int32_t id = 1 + data[2] % (std::min(count, ids_checked) + 1);
    write_and_check(id, new_values(n, data[3]));
    write_and_check(count_records() + 1, new_values(n, static_cast<std::uint8_t>(data[3] + 1)));
    close_data_set();
    return 0;
}
