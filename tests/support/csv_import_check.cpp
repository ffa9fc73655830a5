// The CSV import's invariant on any input (see csv_import_check.h).
#include "support/csv_import_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "datastore/data_file.h"
#include "datastore/item_tables.h"
#include "datastore/store_state.h"
#include "dos/dos_files.h"
#include "jobkit/csv_format.h"
#include "program/program_state.h"
#include "text/text_utils.h"

namespace talyx::test {

// Two readers, one over memory and one over a file, go through the same CSV in step. Each record
// is cleaned, checked and written at once; when all are written, they are read back and compared
// with the copy in written. Once broken is set no further record is begun, but the closing steps
// at the end still run.
const char* check_csv_import(std::string_view csv) {
    constexpr std::int32_t max_records = 200;
    CsvSource source;
    source.memory = csv;
    const CsvShape shape = check_csv_shape(source);
    if (shape.lines < 0 || shape.commas < 0) return "negative shape";
    // Fields are one more than commas: 2 commas make 3 fields. The caps of 20 fields and 200
    // records bound the work for any input.
    const int fields = std::min<std::int32_t>(shape.commas + 1, 20);
    const std::int32_t records = std::min(shape.lines, max_records);

    // The data set functions take no paths or counts as arguments, so the shared state must be
    // filled before they are called.
    store().definition.item_count = static_cast<std::int16_t>(fields);
    store().definition.data_file_path = "C:\\FUZZ.RSD";
    store().definition.pointer_file_path = "C:\\FUZZ.EPS";
    program().env.separator = ',';
    program().env.cushion_length = 2;
    // Records left by an earlier run would spoil the count below. The files may not exist, so the
    // status does not matter.
    ignore_status(dos_delete("C:\\FUZZ.RSD"));
    ignore_status(dos_delete("C:\\FUZZ.EPS"));
    count_records();
    if (!open_data_set()) return "the data set does not open";

    CsvReader reader;
    reader.source.memory = csv;
    start_csv_reader(reader);
    // The same CSV from a file, read as the import's walk reads it: a field in one piece from the read
    // buffer when it can be taken so, else field by field. Both readers must give the same fields.
    DosFile file;
    if (file_create(file, "C:\\FUZZ.CSV") != io::ok || file_write(file, csv) != io::ok || file_seek(file, 0) != io::ok)
        return "the CSV file cannot be written";
    CsvReader buffered;
    buffered.source.file = &file;
    start_csv_reader(buffered);
    std::string buffered_raw;
    std::vector<std::vector<std::string>> written;
    std::string raw;
    const char* broken = nullptr;
    for (std::int32_t id = 1; id <= records && broken == nullptr; ++id) {
        // Both readers must skip together, or the field comparison would set different records
        // against each other.
        if (id > 1) {
            skip_to_next_record(reader);
            skip_to_next_record(buffered);
        }
        std::vector<std::string> values;
        for (int i = 1; i <= fields; ++i) {
            (void)read_csv_field(reader, raw);
            std::string_view piece;
            if (!next_plain_field(buffered, piece)) {
                (void)read_csv_field(buffered, buffered_raw);
                piece = buffered_raw;
            }
            // Equal text is not enough: the readers must also agree on how the field ended, or
            // they could part at the next one.
            if (piece != raw || buffered.last_end != reader.last_end)
                broken = "the buffered field reader reads otherwise";
            std::string v = clean_csv_value(raw, reader.utf8, program().env.separator);
            if (v.size() > 255) broken = "a value longer than 255 bytes";
            if (v.find_first_of(",\r\n") != std::string::npos) broken = "a separator or line end in a value";
            // Looks at the last byte: kind 1 there is the first half of a two-byte character whose
            // second half is gone.
            if (!v.empty() && char_kind(v, static_cast<int>(v.size())) == 1) broken = "half a character at the end";
            if (!store_text(store().record_values, i, v)) broken = "no memory for a value";
            values.push_back(v);
        }
        if (broken == nullptr && !write_record(store().record_values, id, 0)) broken = "the writer refused a record";
        written.push_back(values);
    }
    // IDs 1 to records were each written once, so any other count means a gap or a surplus entry.
    if (broken == nullptr && count_records() != records) broken = "the pointer file has a gap or an extra entry";
    for (std::int32_t id = 1; id <= records && broken == nullptr; ++id) {
        std::int32_t length = 0;
        int status = -1;
        read_record(store().record_values, id, length, status);
        if (status != record_status::read) {
            broken = "a written record does not read back";
            break;
        }
        // Record IDs and field numbers count from 1, the vectors in written from 0.
        for (int i = 1; i <= fields; ++i)
            if (fetch_text(store().record_values, i) !=
                written[static_cast<std::size_t>(id - 1)][static_cast<std::size_t>(i - 1)])
                broken = "a value reads back changed";
    }
    close_quietly(file);
    close_data_set();
    // The table is shared state, so it is released for the next call to start without old values.
    release_table(store().record_values);
    return broken;
}

}  // namespace talyx::test
