#pragma once
// The mutable state of the data store in one struct: the definition of the current target, its item
// tables and the open data set.
#include <cstdint>

#include "datastore/data_file.h"
#include "datastore/definition.h"
#include "datastore/item_tables.h"
#include "datastore/record_stream.h"

namespace talyx {

struct StoreState {
    Definition definition;
    ItemTable item_names;         // slot i: the name of item i
    ItemTable attribute_strings;  // slot i: the attribute string of item i
    ItemTable record_values;      // slot i: the value of item i of the current record; N + 1: cushion
    DataSet data_set;
    // The pointer file's entry count as last measured by count_records (write_record raises it when it
    // appends a record).
    std::int32_t record_count = 0;
    // How the streaming reader's scan ahead is chosen at the next opens (the tests' seam set_scan_ahead).
    ScanAheadSetting scan_ahead;
    // The cores counted_cores() gives when set (the tests' seam set_counted_cores); 0: the process's own.
    unsigned counted_cores = 0;
    // The scan ahead's workers and blocks between passes, idle (none before the first pass that used
    // them). They hold nothing of a data set, so the reset keeps them; they are let go before the process
    // forks and joined when the program ends.
    ScanAheadHold idle_scan_ahead;
};

StoreState& store();
void reset_store_state();

}  // namespace talyx
