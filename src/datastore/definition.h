#pragma once
// The questionnaire definition: the ".EDF" file of the current target and its values in memory.
// The parts kept elsewhere:
//   title                         target_title (shell/program_state.h)
//   item names, attribute strings item_names, attribute_strings (datastore/item_tables.h), slots 1..N
//   cushion item length, separator env.cushion_length, env.separator (shell/environment.h): loading a
//                                 definition replaces them with the data set's own values
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datastore/item_tables.h"

namespace talyx {

struct Definition {
    std::int16_t item_count = 0;         // N, 0..512
    std::uint8_t name_width = 0;         // one more than the longest item name
    std::int16_t lines_per_screen = 25;  // 20 or 25: line mode of the entry screen
    std::string backup_base;             // drive, directory and name of the last backup or restore
    std::string csv_settings;            // CSV file name, 01h, start ID, 02h, end ID
    std::string data_file_path;          // current target with ".RSD"
    std::string pointer_file_path;       // current target with ".EPS"
    // new_to_old[i]: the item of the older design that item i came from, 0 for an item new to this
    // design (a design change carries the data over through it). The identity for a new or loaded
    // design; never written to the file.
    std::array<std::uint16_t, max_items + 1> new_to_old{};
};

// Makes new_to_old the identity (entry i = i for 1..512).
void set_identity_map(Definition& definition);

// Reads the current target's definition into memory. A missing file empties the current target and
// the title without a message. A file that does not fit the memory budget (message 13 with
// " は扱えません。") or that is damaged (message 8 with " は扱えません。": a count or value line that
// is no number or out of range, more than 512 items, a file that ends before its separator line, a
// read error) drops the current target and the title as well.
void load_definition();
// The title, item count, item names and separator of a definition file at any path, read as
// load_definition reads one but without touching the item tables, the current target or the program's
// separator. false when the file does not read as a definition (missing, damaged as above).
struct DefinitionSummary {
    std::string title;
    std::int32_t item_count = 0;
    std::vector<std::string> names;  // items 1..item count, [0] for item 1
    std::uint8_t separator = 0x0D;
    bool operator==(const DefinitionSummary&) const = default;
};
[[nodiscard]] bool read_definition_summary(std::string_view path, DefinitionSummary& summary);
// Reads the definition file from (a backup's) into memory as load_definition reads the target's, sets its
// remembered backup base and writes it complete to staged, as the definition a restore leaves: the
// restore replaces it together with the data and pointer files. false when the file does not read or the
// staged file could not be written (it is removed then); the memory holds from's definition either way.
[[nodiscard]] bool stage_definition_with_base(const std::string& from, const std::string& base,
                                              const std::string& staged);
// Writes the definition in memory to the current target's path. false after message 4 (too little
// free space; nothing written) or message 7 (a write failed; the old file is left as it was).
bool write_definition();

// The byte size write_definition expects to write (its free-space test).
std::int32_t definition_size_estimate();

}  // namespace talyx
