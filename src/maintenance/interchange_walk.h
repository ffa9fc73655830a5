#pragma once
// The record walks of the interchange jobs without their screens: the export of an ID range to an open
// file, and the import of an open CSV file into the open data set.
#include <cstdint>
#include <functional>
#include <string>

#include "datastore/record_stream.h"
#include "dos/dos_files.h"
#include "maintenance/item_selection.h"

namespace talyx {

// Outcomes of a walk besides read_record's statuses (0 done; 1, 2 and the system's I/O codes as it gives them).
namespace walk {
inline constexpr int done = 0;
inline constexpr int stopped = -1;       // ESC between records
inline constexpr int write_failed = -2;  // a write to the output failed (message 12)
inline constexpr int no_memory = -3;     // a value did not fit the record value table (message 8)
}  // namespace walk

// Told the ID before each record; true stops the walk (ESC).
using WalkPoll = std::function<bool(std::int32_t id)>;

struct ExportSpec {
    std::int32_t start = 1, end = 0;
    const ItemFlags* flags = nullptr;
    bool csv = true;                // CSV, else blank-separated text
    bool utf8 = false;              // CSV in UTF-8 (the caller writes the byte-order mark)
    std::string placeholder = "*";  // text export: the value of an empty field
};
// One line per record of the range through the streaming reader, written to out. failed_id is the ID
// the walk stopped at.
[[nodiscard]] int export_range(RecordStream& stream, const ExportSpec& spec, DosFile& out, const WalkPoll& poll,
                               std::int32_t& failed_id);

struct ImportSpec {
    std::int32_t start = 1, end = 0;
    const ItemFlags* flags = nullptr;
};
// With the data set open: each record of the range gets the chosen items' values from the next CSV record
// of csv (records beyond the record count are appended); written through write_record.
[[nodiscard]] int import_range(DosFile& csv, const ImportSpec& spec, const WalkPoll& poll, std::int32_t& failed_id);

// With the data set open: reads records start .. last as read_record does, for their statuses only
// (the record value table and the heap end as read_record leaves them); the first status that is not 0,
// with failed_id at its ID. A record in the plain shape in the data file's read buffer is taken from there.
[[nodiscard]] int check_records(std::int32_t start, std::int32_t last, std::int32_t& failed_id);

}  // namespace talyx
