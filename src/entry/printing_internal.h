#pragma once
// The parts of the printing job, for its own files and its tests.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

// Prints the current definition (menu item 1), and a listing of an ID range (menu item 2).
void print_definition();
void print_data();

// What the listing prints: the ID range (within the records), the widths, the item columns of a group.
struct ListingRange {
    std::int32_t first_id = 1, last_id = 0;
    int data_width = 7, printer_width = 96;
    int columns = 0;
};
// The listing of the range after the prompts: the data set opened for reading (message 9), the printer
// check, the column groups, the page end.
void print_listing(const ListingRange& range);

// Printer output gathered into runs of lines and sent up to 1 MiB at a time (the sink flushes at every
// send). A send the printer does not take is told once (message 7 naming the sink) and fails the job.
struct PrintRun {
    std::string pending;  // its first used bytes are gathered; its size is the room it has
    std::size_t used = 0;
    bool failed = false;
};
inline constexpr std::size_t print_run_bytes = 1024 * 1024;
// The printer check; false after message 7 when the printer does not take the output.
[[nodiscard]] bool printer_taken();
// A line of Shift-JIS text with its CR LF, sent when the run is full; false once a send has failed.
bool print_line(PrintRun& run, std::string_view text);
// A line written in place: begin_line gives room for max bytes at the end of the run, the caller writes
// the line's bytes there in the printer's form (put_printer_text) and end_printed_line(run, end) adds the
// CR LF.
char* begin_line(PrintRun& run, std::size_t max);
bool end_printed_line(PrintRun& run, const char* end);
// Sends what is gathered; false once a send has failed.
bool send_run(PrintRun& run);
// The page end (PCODE9) after what is gathered, on every way out once printing began.
void end_page(PrintRun& run);

// The common texts of both prints.
std::string printing_notice();  // "印刷中です。中止:[ESC]を押して少し待ってください"
std::string printer_prompt();   // "プリンターを準備して適当なキーを押してください"

// Writes the item column of the listing at out (width + 1 bytes) and gives its end: a value cut to width
// ("<" or, where a double-width character would be split, "_<" marks the cut), padded with blanks.
char* put_listing_value(char* out, std::string_view value, int width);
// Appends the heading of an item column: the name cut to width on a character boundary, padded to
// width + 1.
void append_listing_name(std::string& line, std::string_view name, int width);

}  // namespace talyx
