#pragma once
// The CSV records of an import, in order: each record's chosen fields cleaned as the import stores them.
// They are read on the caller's thread, or, on a large file, parsed ahead on the reader's lent workers in
// blocks cut at record ends (the CSV reader's own code on the bytes in memory), the caller taking them
// in order; either way every value, every I/O error and where it is met stay as the file reading gives
// them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "datastore/item_tables.h"
#include "dos/dos_files.h"
#include "jobkit/csv_format.h"

namespace talyx {

// The chosen values of the current record from bytes on: the k-th chosen value's sizes[k] bytes, each
// followed by the data file's separator.
struct ImportValues {
    const char* bytes = nullptr;
    const std::uint8_t* sizes = nullptr;
    std::size_t size = 0;  // the bytes of all of them, separators included
};

// Reads the chosen fields of one record (fields in a row from the reader's place), each cleaned
// (clean_csv_value), appended to values, each followed by the separator; their sizes to sizes.
void read_import_record(CsvReader& reader, int chosen, std::uint8_t separator, std::string& values, std::uint8_t* sizes,
                        std::string& raw);

struct ImportParse;  // the blocks on the workers (import_records.cpp)

class ImportRecords {
public:
    // Reads csv (open for reading, at its start) for records of chosen values.
    ImportRecords(DosFile& csv, int chosen, std::uint8_t separator);
    ~ImportRecords();
    ImportRecords(const ImportRecords&) = delete;
    ImportRecords& operator=(const ImportRecords&) = delete;
    // The next record's values; error is the first I/O error met reading the file so far (0: none).
    ImportValues next(int& error);
    bool utf8() const { return reader.utf8; }
    // Records given so far as the workers parsed them.
    std::int64_t taken_ahead() const { return ahead_count; }

private:
    ImportValues read_here(int& error);
    void read_on_from(std::int64_t offset);

    DosFile& file;
    int chosen;
    std::uint8_t separator;
    CsvReader reader;  // the caller's own reading (all of it without the workers, the rest after a fallback)
    bool first = true;
    std::string values, raw;
    std::array<std::uint8_t, table_slots> sizes{};
    std::unique_ptr<ImportParse> ahead;  // none: the caller reads
    std::int64_t ahead_count = 0;
};

}  // namespace talyx
