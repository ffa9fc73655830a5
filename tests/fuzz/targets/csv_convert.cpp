// The conversion of a CSV file into a data file (option 4) with the separator ",": any file converts,
// every output line ends in CR LF, no value holds a CR, an LF or an end mark, and the pointer file
// rebuilt from the output (option 1) has one entry per line the conversion wrote, but for lines that
// begin with the garbage marker.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "maintenance/option_files.h"

using namespace talyx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_input(0);
    fuzz::put_file("IN.CSV", fuzz::bytes_of(data, size));
    CsvConversion result;
    fuzz::check(convert_csv_file("C:\\IN.CSV", "C:\\OUT.RSD", ',', result) == option_file::done, "converted");
    const std::string out = fuzz::get_file("OUT.RSD");
    fuzz::check(out.empty() || out.ends_with("\r\n"), "the last line ends in CR LF");
    std::int64_t lines = 0, garbage = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool line_start = i == 0 || out[i - 1] == '\n';
        if (line_start && out.compare(i, 4, "\xBA\xDE\xD0\x24") == 0) ++garbage;
        fuzz::check(out[i] != '\x1A', "no end mark");
        if (out[i] == '\r') fuzz::check(i + 1 < out.size() && out[i + 1] == '\n', "a CR only before an LF");
        if (out[i] == '\n') {
            fuzz::check(i > 0 && out[i - 1] == '\r', "an LF only after a CR");
            ++lines;
        }
    }
    fuzz::check(lines == result.lines, "the lines written are counted");
    PointerRebuild found;
    fuzz::check(rebuild_pointer_file("C:\\OUT.RSD", "C:\\OUT.EPS", found) == option_file::done, "rebuilt");
    fuzz::check(found.entries == lines - garbage, "one entry per CSV record");
    fuzz::check(fuzz::get_file("OUT.EPS").size() == static_cast<std::size_t>(found.entries) * 4, "the entries written");
    return 0;
}
