// The help file (TALYX.HLP): any bytes are either refused as a whole or give pages the help window can
// show: at most 100 lines each, every line at most 70 bytes and made of whole characters.
#include "fuzz/fuzz_support.h"
#include "program/help_viewer.h"
#include "text/text_utils.h"

using namespace talyx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_input(0);
    program().home_dir = "C:\\PROG\\";
    fuzz::put_file("PROG/TALYX.HLP", fuzz::bytes_of(data, size));
    HelpIndex index;
    if (!load_help_index(index)) return 0;
    fuzz::check(index.count >= 1 && index.count <= help_max_pages, "a page count outside 1-100");
    for (int p = 1; p <= index.count; ++p) {
        HelpPage page;
        fuzz::check(load_help_page(p, index, page), "a page of an accepted file does not read");
        fuzz::check(page.count <= help_max_lines, "a page of more than 100 lines");
        for (int i = 1; i <= page.count; ++i) {
            const std::string& line = page.lines[static_cast<std::size_t>(i)];
            fuzz::check(line.size() <= help_line_bytes, "a line of more than 70 bytes");
            fuzz::check(whole_chars(line) == line, "a line that ends inside a double-width character");
        }
    }
    return 0;
}
