// Key scripts (TALYX_KEYS, the tests' keys): any bytes either parse or are refused with a reason naming
// the line, never a crash or a hang.
#include "host/key_script.h"

#include <vector>

#include "fuzz/fuzz_support.h"

using namespace talyx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<ScriptItem> items;
    std::string error;
    const bool parsed = parse_key_script(fuzz::bytes_of(data, size), items, error);
    fuzz::check(parsed || error.find("line ") != std::string::npos, "a refused script names no line");
    return 0;
}
