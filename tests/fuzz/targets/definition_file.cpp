// The definition file (.EDF): any contents either load or are refused (the target dropped); a loaded
// definition survives a write and a load unchanged, a second write gives the same bytes, and a load
// under a small memory budget loads the same definition or refuses it, never anything in between.
#include <vector>

#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "fuzz/fuzz_support.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "program/program_state.h"

using namespace talyx;

namespace {

const std::string target = "C:\\SURVEY.EDF";

struct Loaded {
    std::string title;
    int count = 0, name_width = 0, lines = 0, cushion = 0, separator = 0;
    std::vector<std::string> names, attributes;
    std::string backup_base, csv_settings;
    bool operator==(const Loaded&) const = default;
};

Loaded loaded_now() {
    Loaded l;
    const Definition& d = store().definition;
    l.title = program().target_title;
    l.count = d.item_count;
    l.name_width = d.name_width;
    l.lines = d.lines_per_screen;
    l.cushion = program().env.cushion_length;
    l.separator = program().env.separator;
    for (int i = 1; i <= d.item_count; ++i) {
        l.names.push_back(fetch_text(store().item_names, i));
        l.attributes.push_back(fetch_text(store().attribute_strings, i));
    }
    l.backup_base = d.backup_base;
    l.csv_settings = d.csv_settings;
    return l;
}

// A fresh load of the target: the tables emptied, the target set again.
bool load_again() {
    reset_store_state();
    program().current_target = target;
    load_definition();
    return !program().current_target.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_input();
    fuzz::put_file("SURVEY.EDF", fuzz::bytes_of(data, size));
    if (!load_again()) return 0;  // refused as damaged or too large for the memory
    const Loaded first = loaded_now();
    fuzz::check(write_definition(), "a loaded definition cannot be written");
    const std::string written = fuzz::get_file("SURVEY.EDF");
    fuzz::check(load_again(), "a written definition does not load");
    fuzz::check(loaded_now() == first, "the definition changed through a write and a load");
    fuzz::check(write_definition(), "a loaded definition cannot be written twice");
    fuzz::check(fuzz::get_file("SURVEY.EDF") == written, "a second write gave other bytes");

    // A small memory budget: room for a few dozen nodes, chosen by the input.
    reset_store_state();
    set_memory_budget(pc98().mem_used + 16 * static_cast<std::int64_t>(size % 97));
    program().current_target = target;
    load_definition();
    if (!program().current_target.empty()) fuzz::check(loaded_now() == first, "a short memory loaded a part");
    fuzz::check(pc98().mem_used <= pc98().mem_budget, "the tables took more than the budget");
    return 0;
}
