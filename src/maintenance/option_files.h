#pragma once
// The file work of the option jobs, without their screens: the pointer file rebuilt from the lines of a
// data file, a data file filtered into another file (its end marks, or its blanks and tabs, left out),
// and a CSV file converted into a data file. A file that replaces another is written complete beside it
// (a spare name) and put in its place with replace_file; after any failure the old file stays and the
// spare is gone. Files are read in large blocks.
#include <cstddef>
#include <cstdint>
#include <string>

namespace talyx {

namespace option_file {
inline constexpr int done = 0;
inline constexpr int too_large = -1;     // the data file is longer than a 32-bit offset reaches
inline constexpr int write_failed = -2;  // a create, write, flush or close of the new file, or its move
// any other value: the system's I/O code of a failed open or read of the input
}  // namespace option_file

inline constexpr std::size_t option_read_block = 1 << 20;

// What the scan of a data file found.
struct PointerRebuild {
    std::int32_t entries = 0;
    bool garbage = false;     // lines beginning with the garbage marker were left out
    bool end_mark = false;    // a 1Ah ended the scan
    bool after_mark = false;  // bytes followed that 1Ah: they were ignored
};

// The pointer file rebuilt from the data file's lines in file order: an entry at the first byte of every
// line (an empty line too) that does not begin with the garbage marker, lines ending only at CR LF (a bare
// CR stays inside its line), the first 1Ah ending the scan. The data file is never written. block is the
// read size (tests use tiny ones).
[[nodiscard]] int rebuild_pointer_file(const std::string& data, const std::string& pointers, PointerRebuild& found,
                                       std::size_t block = option_read_block);

enum class DataFilter {
    end_marks,  // every 1Ah left out
    blanks,     // every blank and tab left out unless the input byte before it is a Shift-JIS lead byte
                // (a blank counts before the first byte) or it is the separator itself
};

// The data file copied into work (created or emptied) with the filter's bytes left out. The data file is
// not written; after a failure work may hold part of the copy (the caller deletes it).
[[nodiscard]] int filter_data_file(const std::string& data, const std::string& work, DataFilter filter,
                                   std::uint8_t separator, std::size_t block = option_read_block);

struct CsvConversion {
    std::int64_t lines = 0;            // data-file lines written
    bool separator_in_quotes = false;  // a separator inside a quoted part became a blank
    std::int64_t lines_ahead = 0;      // of the lines, those the reader's workers converted
};

// The CSV file converted into a data file output, replacing it when it exists: each field as read (a
// double quote opens a quoted part only as a field's first byte, a doubled one inside gives one, 1Ah
// dropped anywhere, a UTF-8 file converted), the separator between fields and CR LF after each line (none
// for the end of the data at a line's start, so an empty CSV file gives an empty data file). Inside a
// quoted part the separator, a CR and an LF become blanks; in an unquoted value the separator is copied.
// No cushion item, no pointer file. The CSV file is read whole before output is replaced, so it may be
// the same file. On a large file the records are converted on the reader's lent workers in blocks, with
// the same bytes, counts and errors.
[[nodiscard]] int convert_csv_file(const std::string& csv, const std::string& output, std::uint8_t separator,
                                   CsvConversion& result);

}  // namespace talyx
