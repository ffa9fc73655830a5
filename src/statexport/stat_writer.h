#pragma once
// Writing the rows of a plan into a statistics file: through ReadStat for .sav, .zsav, .dta and .xpt, by
// our own CSV writer for .csv. The bytes go to an OutputFile (its data writer); the dictionary is
// validated by ReadStat before the first row (a row begun after a failed validation crashes inside the
// library).
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "statexport/export_options.h"
#include "statexport/output_file.h"
#include "statexport/variable_plan.h"

struct readstat_writer_s;
struct readstat_variable_s;

namespace talyx {

struct StatWriter {
    StatFormat format = StatFormat::sav;
    OutputFile* out = nullptr;
    const Plan* plan = nullptr;
    readstat_writer_s* rs = nullptr;
    std::vector<readstat_variable_s*> vars;
    std::vector<int> types;  // per variable its ReadStat type
    std::string line;        // .csv: the row being built, sized for the longest row
    std::size_t used = 0;    // its bytes so far
    std::string scratch;
    bool failed = false;
    std::string error;  // the library's message, when it gave one
};

struct StatFileSpec {
    StatFormat format = StatFormat::sav;
    std::int64_t rows = 0;
    std::time_t stamp = 0;  // the file's time stamp (the data file's modification time)
    bool bom = false;       // .csv: a byte-order mark first
};

// Writes the dictionary. False when the library refused it (error says why) or a write failed
// (out->failed).
[[nodiscard]] bool begin_stat_file(StatWriter& w, const Plan& plan, const StatFileSpec& spec, OutputFile& out);
// One row: begin, a value for every variable in the plan's order, end.
void begin_row(StatWriter& w);
void put_missing(StatWriter& w, std::size_t var);
// A number: the value and its text as typed (a plain number, for the .csv at the variable's decimals).
void put_number(StatWriter& w, std::size_t var, double value, std::string_view text);
void put_integer(StatWriter& w, std::size_t var, std::int32_t value);
void put_string(StatWriter& w, std::size_t var, std::string_view utf8);
// The same for size bytes at utf8 with a NUL after them (handed to the library as they are).
void put_string_z(StatWriter& w, std::size_t var, const char* utf8, std::size_t size);
[[nodiscard]] bool end_row(StatWriter& w);
// Ends the file (the library's last bytes). False on a failure.
[[nodiscard]] bool end_stat_file(StatWriter& w);
// Frees the library's writer (after end_stat_file, or instead of it after a failure).
void free_stat_writer(StatWriter& w);

// A plain number at d decimals as the .csv writes it at out: "5." gives "5.0" at 1 decimal, ".5" "0.5".
// out has room for the text, a "0" and d + 1 more bytes; gives the end.
char* put_number_text(char* out, std::string_view text, int decimals);

}  // namespace talyx
