#pragma once
// The parts of the printing job, for its own files and its tests.
#include <string>
#include <string_view>

namespace talyx {

// Prints the current definition (menu item 1), and a listing of an ID range (menu item 2).
void print_definition();
void print_data();

// Printer output gathered into runs of lines and sent up to 64 KiB at a time (the sink flushes at every
// send). A send the printer does not take is told once (message 7 naming the sink) and fails the job.
struct PrintRun {
    std::string pending;
    bool failed = false;
};
inline constexpr std::size_t print_run_bytes = 64 * 1024;
// The printer check; false after message 7 when the printer does not take the output.
[[nodiscard]] bool printer_taken();
// A line of Shift-JIS text with its CR LF, sent when the run is full; false once a send has failed.
bool print_line(PrintRun& run, std::string_view text);
// Sends what is gathered; false once a send has failed.
bool send_run(PrintRun& run);
// The page end (PCODE9) after what is gathered, on every way out once printing began.
void end_page(PrintRun& run);

// The common texts of both prints.
std::string printing_notice();  // "印刷中です。中止:[ESC]を押して少し待ってください"
std::string printer_prompt();   // "プリンターを準備して適当なキーを押してください"

// The item column of the listing: a value cut to width ("<" or, where a double-width character would be
// split, "_<" marks the cut), padded with blanks to width + 1 bytes.
std::string listing_value(std::string_view value, int width);
// The heading of an item column: the name cut to width on a character boundary, padded to width + 1.
std::string listing_name(std::string_view name, int width);

}  // namespace talyx
