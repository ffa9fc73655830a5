#pragma once
// The questions a job asks before it writes a report of the data (the ID range, the output mode and the
// result file), the refusal of a result file that is one of the data set's own files, the life of the
// result file and the router that moves one result block from the work file to the printer, a CSV file
// or a text file.
#include <cstdint>
#include <string>
#include <string_view>

namespace talyx {

// Output modes: 1 printer, 2 CSV file, 3 text file, 4 printer + CSV, 5 printer + text.
inline bool mode_prints(int mode) { return mode == 1 || mode == 4 || mode == 5; }
inline bool mode_writes_csv(int mode) { return mode == 2 || mode == 4; }
inline bool mode_writes_text(int mode) { return mode == 3 || mode == 5; }
inline bool mode_writes_file(int mode) { return mode > 1; }

// What one job has chosen, and whether routing has failed so far.
struct TabOutput {
    std::int32_t first_id = 1;
    std::int32_t last_id = 0;
    int mode = 1;
    std::string result_file;  // full path (modes 2-5)
    bool route_failed = false;
};

// The range prompt on row 9 (help page 43): false on ESC. An empty data set gives 0 to 0.
[[nodiscard]] bool ask_id_range(TabOutput& out);
// The output prompt on row 11: the mode, and for modes 2-5 the result file, by default the data directory's
// default_base + ".CSV" or ".TXT". help_page is the page HELP shows meanwhile. False on ESC.
[[nodiscard]] bool ask_output(TabOutput& out, std::string_view default_base = "RESULT", int help_page = 44);
// A text between double quotes, a double quote inside it doubled (the CSV form of a heading or key).
std::string csv_quoted(std::string_view text);

// The value mark between the label and the value of a result block line.
inline constexpr char value_mark = static_cast<char>(0xFF);

// True (after message 18) when the result file is one of the current data set's files or the work
// file: checked before anything is touched. Compares the host files, so two drive letters that map
// one directory, or different spellings of one path, are caught.
[[nodiscard]] bool refuse_result_file(std::string_view result_file);
// True when both DOS paths name the same host file (existing or not).
[[nodiscard]] bool same_host_file(std::string_view a, std::string_view b);
// True when the DOS path and the host path name the same host file (existing or not).
[[nodiscard]] bool same_host_file_at(std::string_view dos_path, const std::string& host_path);
// Creates the result file empty when the mode writes one: false (message 18 shown) when it cannot be
// created, or when it is a file of the data set.
[[nodiscard]] bool truncate_result_file(const TabOutput& out);
// Sends every line of the work file to the outputs of the mode, ends the block (PCODE9 on the printer,
// two empty lines in the file) and deletes the work file. False when a file operation failed (also
// remembered in out.route_failed).
[[nodiscard]] bool route_result_block(TabOutput& out);

}  // namespace talyx
