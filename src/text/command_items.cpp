#include "text/command_items.h"

// The command-line items: the host's arguments as Shift-JIS, each split at every "/" found from its
// second byte on (the "/" starts the piece after it), numbered from 1 across all arguments.
#include <vector>

#include "text/sjis.h"

namespace talyx {

namespace {

// The items of the process's own arguments. A static of its own, outside any layer's state: the text
// layer keeps no other state, set_command_line fills it once at the start from the host's argv (the tests
// set it likewise), and a session reset must not lose what the process was started with.
std::vector<std::string>& items() {
    static std::vector<std::string> list;
    return list;
}

}  // namespace

void set_command_line(int argc, char** argv) {
    items().clear();
    for (int a = 1; a < argc; ++a) {
        int dropped = 0;
        std::string param = utf8_to_sjis(argv[a] ? argv[a] : "", dropped);
        std::size_t start = 0;
        for (std::size_t i = 1; i < param.size(); ++i) {
            if (param[i] == '/') {
                items().push_back(param.substr(start, i - start));
                start = i;
            }
        }
        if (start < param.size()) items().push_back(param.substr(start));
    }
}

int param_count() { return static_cast<int>(items().size()); }

std::string param_item(int n) {
    if (n < 1 || n > param_count()) return {};
    return items()[static_cast<std::size_t>(n - 1)];
}

}  // namespace talyx
