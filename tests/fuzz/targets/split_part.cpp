// A split-entry part (its three files) merged into a target of five records: it is refused with every
// file as it was, or it is merged and renamed, every new ID reading what the part's ID of its place reads
// and every old ID what it read before.
//
// Input: byte 0 picks the separator of the target (bit 0: CR, else ","), byte 1 the length of the part's
// .EDF, byte 2 the length of its .EPS; then the .EDF, the .EPS, and the rest is its .RSD.
#include <string>
#include <vector>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "fuzz/fuzz_support.h"
#include "program/program_state.h"
#include "splitentry/part_merge.h"

using namespace talyx;

namespace {

constexpr int items = 3;
constexpr std::int32_t old_count = 5;

struct Read {
    int status = -1;
    std::vector<std::string> values;  // items 1 .. N
    bool operator==(const Read&) const = default;
};

// Every ID of the data set whose definition is path, read as the entry screen reads one.
std::vector<Read> read_all(const std::string& path) {
    Definition& d = store().definition;
    d.item_count = items;
    d.data_file_path = path + ".RSD";
    d.pointer_file_path = path + ".EPS";
    std::vector<Read> out;
    if (!open_data_set()) fuzz::fail("a data set does not open");
    const std::int32_t count = count_records();
    for (std::int32_t id = 1; id <= count; ++id) {
        Read r;
        std::int32_t length = 0;
        read_record(store().record_values, id, length, r.status);
        for (int i = 1; i <= items; ++i) r.values.push_back(fetch_text(store().record_values, i));
        out.push_back(r);
    }
    close_data_set();
    return out;
}

std::string definition(char separator) {
    std::string edf = "SURVEY\r\n3\r\nQ1\r\nQ2\r\nQ3\r\n";
    for (int i = 0; i < items; ++i) edf += std::string("\x01 \x02N\x06\x07\x08\x09", 8) + "\r\n";
    return edf + "3\r\n25\r\n5\r\n" + separator + "\r\n\r\n\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    fuzz::start_input();
    const std::string input = fuzz::bytes_of(data, size);
    const char separator = (data[0] & 1) ? '\r' : ',';
    const std::size_t edf_length = std::min<std::size_t>(data[1], size - 3);
    const std::size_t eps_length = std::min<std::size_t>(data[2], size - 3 - edf_length);
    const std::string part_edf = input.substr(3, edf_length), part_eps = input.substr(3 + edf_length, eps_length);
    const std::string part_rsd = input.substr(3 + edf_length + eps_length);

    std::string target_rsd, target_eps;
    for (std::int32_t k = 1; k <= old_count; ++k) {
        const auto at = static_cast<std::uint32_t>(target_rsd.size());
        for (int b = 0; b < 4; ++b) target_eps += static_cast<char>(at >> (8 * b) & 0xFF);
        target_rsd += std::to_string(k) + separator + "v" + separator + separator + "*****\r\n";
    }
    fuzz::put_file("SURVEY.EDF", definition(separator));
    fuzz::put_file("SURVEY.RSD", target_rsd);
    fuzz::put_file("SURVEY.EPS", target_eps);
    fuzz::put_file("A/PART.EDF", part_edf);
    fuzz::put_file("A/PART.RSD", part_rsd);
    fuzz::put_file("A/PART.EPS", part_eps);
    set_drive_map({{'A', (fuzz::drive_c() / "A").string(), false}, {'C', fuzz::drive_c().string(), false}});
    set_free_space_override('A', 10'000'000);
    program().current_target = "C:\\SURVEY.EDF";
    program().env.separator = static_cast<std::uint8_t>(separator);
    program().env.cushion_length = 5;
    const std::vector<Read> old_ids = read_all("C:\\SURVEY");
    const std::vector<Read> part_ids = read_all("A:\\PART");

    // The merge screen's checks, the structure taken as confirmed: the part's design must read and have
    // the target's separator; then the files' checks.
    const SplitPart part = split_part_of("A:\\PART.EDF");
    DefinitionSummary design;
    bool merged = false;
    if (read_definition_summary(part.definition, design) && design.separator == static_cast<std::uint8_t>(separator) &&
        check_part_files(part, "C:\\SURVEY.EDF").verdict == part_check::ready) {
        const MergeOutcome o =
            merge_part(part, "C:\\SURVEY.EDF", RecordShape{items, static_cast<std::uint8_t>(separator), 5}, nullptr);
        fuzz::check(o.result == merge_result::done || o.result == merge_result::bad_pointer,
                    "a merge of files that exist fails otherwise than on a bad entry");
        merged = o.result == merge_result::done;
    }
    fuzz::check(fuzz::get_file("SURVEY.$$M").empty(), "a merge note is left");
    if (!merged) {
        fuzz::check(fuzz::get_file("SURVEY.RSD") == target_rsd && fuzz::get_file("SURVEY.EPS") == target_eps,
                    "a refused part changed the target");
        fuzz::check(fuzz::get_file("A/PART.RSD") == part_rsd && fuzz::get_file("A/PART.EPS") == part_eps,
                    "a refused part was changed");
        return 0;
    }
    fuzz::check(fuzz::get_file("A/PART.BKQ") == part_rsd && fuzz::get_file("A/PART.BKS") == part_eps,
                "a merged part is not renamed");
    const std::vector<Read> now = read_all("C:\\SURVEY");
    fuzz::check(now.size() == old_ids.size() + part_ids.size(), "the merged IDs do not follow the old ones");
    for (std::size_t id = 0; id < old_ids.size(); ++id)
        fuzz::check(now[id] == old_ids[id], "an old ID reads otherwise");
    for (std::size_t k = 0; k < part_ids.size(); ++k)
        fuzz::check(now[old_ids.size() + k] == part_ids[k], "a new ID does not read the part's record");
    return 0;
}
