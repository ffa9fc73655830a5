// The design change's conversion of a data set (either separator rule) through a map into a new layout
// and separator: when the build succeeds every converted ID reads back, in the new layout, the old values
// of the items its map names (the old cushion for old count + 1, empty otherwise), with the new
// separator's bytes blanked (the whole character when a byte of a double-width one), an LF as well under
// the new separator CR, and the full cushion; when it stops, it stops at the first ID that does not read,
// with read_record's status, or at the first value a blank separator would split.
//
// Input: byte 0 picks the old separator (bit 0: CR, else ",") and the old item count (bits 1-3: 1..8);
// byte 1 the new separator (bits 0-2, from a table) and the cushion length (bits 3-5); byte 2 the new
// item count (bits 0-2: 1..8) and the reader's workers (bit 7); bytes 3-10 the map entries of new items
// 1-8 (0 .. old count + 2); byte 11 where the rest is split into the pointer file and the data file.
#include <algorithm>
#include <vector>

#include "datastore/data_file.h"
#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "design/record_conversion.h"
#include "fuzz/fuzz_support.h"
#include "program/program_state.h"
#include "text/sjis.h"

using namespace talyx;

namespace {

constexpr std::int32_t ids_checked = 64;
constexpr int header = 12;
const char new_separators[8] = {',', '\t', '\r', ' ', '\\', '*', '\x83', 'a'};

struct Read {
    int status = -1;
    std::vector<std::string> values;  // slots 1 .. N + 1
};

// Every ID of the data set of the loaded layout (paths, count, separator), up to ids_checked.
std::vector<Read> read_all(std::int32_t count) {
    std::vector<Read> out;
    if (!open_data_set()) fuzz::fail("a data set does not open");
    for (std::int32_t id = 1; id <= std::min(count, ids_checked); ++id) {
        Read r;
        std::int32_t length = 0;
        read_record(store().record_values, id, length, r.status);
        for (int i = 1; i <= store().definition.item_count + 1; ++i)
            r.values.push_back(fetch_text(store().record_values, i));
        out.push_back(r);
    }
    close_data_set();
    return out;
}

void use_layout(const std::string& base, int count, char separator) {
    store().definition.item_count = static_cast<std::int16_t>(count);
    store().definition.data_file_path = "C:\\" + base + ".RSD";
    store().definition.pointer_file_path = "C:\\" + base + ".EPS";
    program().env.separator = static_cast<std::uint8_t>(separator);
}

// The old value as the new layout must hold it, blanked byte by byte (a double-width character whole).
std::string blanked(const std::string& value, char separator) {
    std::string out = value;
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t width = is_sjis_lead(static_cast<std::uint8_t>(out[i])) && i + 1 < out.size() ? 2 : 1;
        bool hit = false;
        for (std::size_t k = 0; k < width; ++k)
            hit = hit || out[i + k] == separator || (separator == '\r' && out[i + k] == '\n');
        if (hit)
            for (std::size_t k = 0; k < width; ++k) out[i + k] = ' ';
        i += width;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < header) return 0;
    fuzz::start_input();
    ConversionPlan plan;
    plan.old_separator = (data[0] & 1) ? '\r' : ',';
    plan.old_count = 1 + (data[0] >> 1) % 8;
    plan.new_separator = static_cast<std::uint8_t>(new_separators[data[1] & 7]);
    plan.cushion_length = (data[1] >> 3) & 7;
    plan.new_count = 1 + (data[2] & 7);
    for (int n = 1; n <= 8; ++n)
        plan.map[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(data[2 + n] % (plan.old_count + 3));
    const std::string rest = fuzz::bytes_of(data + header, size - header);
    const std::size_t split = rest.size() * data[11] / 256;
    fuzz::put_file("SURVEY.EPS", rest.substr(0, split));
    fuzz::put_file("SURVEY.RSD", rest.substr(split));
    const std::int32_t count = static_cast<std::int32_t>(split / 4);
    set_scan_ahead((data[2] & 0x80) ? ScanAheadSetting{2, 16, 8} : ScanAheadSetting{0, 0, 0});

    use_layout("SURVEY", plan.old_count, static_cast<char>(plan.old_separator));
    const std::vector<Read> old = read_all(count);
    const LiveRecordFiles files{"C:\\SURVEY.RSD", "C:\\SURVEY.EPS", "C:\\NEW.RSD", "C:\\NEW.EPS"};
    std::int32_t failed_id = 0;
    const int rc = build_converted_records(plan, files, {}, failed_id);
    set_scan_ahead(ScanAheadSetting{});
    fuzz::check(program().env.separator == plan.old_separator && store().definition.item_count == plan.old_count,
                "the build left the reader's layout in force");
    fuzz::check(fuzz::get_file("SURVEY.RSD") == rest.substr(split), "the old data file changed");

    const char separator = static_cast<char>(plan.new_separator);
    auto mapped = [&](const Read& r, int n) {
        const unsigned m = plan.map[static_cast<std::size_t>(n)];
        return m >= 1 && m <= static_cast<unsigned>(plan.old_count) + 1 ? r.values[m - 1] : std::string();
    };
    if (rc != conversion::done) {
        fuzz::check(failed_id >= 1 && failed_id <= count, "a stopped build names no ID");
        if (failed_id > ids_checked) return 0;
        for (std::int32_t id = 1; id < failed_id; ++id)
            fuzz::check(old[static_cast<std::size_t>(id - 1)].status == 0, "the build passed an unreadable ID");
        const Read& at = old[static_cast<std::size_t>(failed_id - 1)];
        if (rc == conversion::blank_in_value) {
            bool blank = false;
            for (int n = 1; n <= plan.new_count; ++n) blank = blank || mapped(at, n).find(' ') != std::string::npos;
            fuzz::check(separator == ' ' && at.status == 0 && blank, "a blank refused where none splits a value");
        } else {
            fuzz::check(rc == at.status, "the build stopped with another status than read_record gives");
        }
        return 0;
    }
    fuzz::check(fuzz::get_file("NEW.EPS").size() == static_cast<std::size_t>(count) * 4,
                "the new pointer file has another count");
    use_layout("NEW", plan.new_count, separator);
    const std::vector<Read> now = read_all(count);
    for (std::size_t id = 0; id < now.size(); ++id) {
        fuzz::check(old[id].status == 0 && now[id].status == 0, "a converted record does not read back");
        for (int n = 1; n <= plan.new_count; ++n)
            fuzz::check(now[id].values[static_cast<std::size_t>(n - 1)] == blanked(mapped(old[id], n), separator),
                        "a converted value is not the mapped old one, blanked");
        if (separator != '*')  // under "*" the cushion reads as separators
            fuzz::check(now[id].values.back() == std::string(static_cast<std::size_t>(plan.cushion_length), '*'),
                        "a converted record has another cushion");
    }
    return 0;
}
