#pragma once
// The interchange walks of all the survey's items, without their screens, as the benchmarks run them
// (bench/maintenance.cpp, bench/option_jobs.cpp): an export of every record to a file, and the CSV import
// of C:\BENCH.CSV into the data set in place.
#include <cstdint>

#include "datastore/data_file.h"
#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "maintenance/interchange_walk.h"
#include "maintenance/item_selection.h"
#include "survey_records.h"

namespace bench {

inline talyx::ItemFlags all_items() {
    talyx::ItemFlags flags{};
    for (int i = 1; i <= survey_items; ++i) flags[static_cast<std::size_t>(i)] = talyx::item_flag::selected;
    return flags;
}

// Every record exported to file as CSV, or as blank-separated text.
inline bool run_export(std::int32_t records, bool csv, const char* file) {
    using namespace talyx;
    RecordStream stream;
    if (!open_record_stream(stream)) return false;
    DosFile out;
    if (file_create(out, file) != io::ok) return false;
    const ItemFlags flags = all_items();
    std::int32_t at = 0;
    const int rc = export_range(stream, {1, records, &flags, csv, false, "*"}, out, nullptr, at);
    close_record_stream(stream);
    return file_close(out) == io::ok && rc == walk::done;
}

// C:\BENCH.CSV imported into every record, all items chosen.
inline bool run_import(std::int32_t records) {
    using namespace talyx;
    DosFile csv;
    if (file_open(csv, "C:\\BENCH.CSV", OpenMode::read) != io::ok) return false;
    count_records();
    if (!open_data_set()) return false;
    const ItemFlags flags = all_items();
    std::int32_t at = 0;
    const int rc = import_range(csv, {1, records, &flags}, nullptr, at);
    close_data_set();
    close_quietly(csv);
    release_table(store().record_values);
    return rc == walk::done;
}

}  // namespace bench
