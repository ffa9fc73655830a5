#include "shell/command_line.h"

#include <cstdio>
#include <cstdlib>

#include "program/program_state.h"
#include "text/command_items.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"

namespace talyx {

CommandLineVerdict interpret_command_line(int item_count, std::string_view first_item) {
    CommandLineVerdict verdict;
    if (item_count == 0) return verdict;
    // More than one item, or one that does not start with "/" or "-", fails as a single blank.
    bool option = item_count == 1 && !first_item.empty() && (first_item[0] == '/' || first_item[0] == '-');
    std::string item = option ? change_case(first_item.substr(1), false) : std::string(1, ' ');
    if (item == "?") {
        verdict.run = false;
        verdict.output = {sj("パラメータ    /?   It") + "'s me.",
                          sj("              /Bn  終了時背景  0:クリア 2:背景色を残す")};
    } else if (!item.empty() && item[0] == 'B') {
        verdict.sets_exit_mode = true;
        verdict.exit_mode = static_cast<std::uint8_t>(int_value(std::string_view(item).substr(1), 0) & 0xFF);
    } else {
        verdict.run = false;
        verdict.output = {sj("パラメータ指定誤り   Use /?")};
    }
    return verdict;
}

void read_command_line() {
    int count = param_count();
    CommandLineVerdict verdict = interpret_command_line(count, count > 0 ? param_item(1) : std::string());
    if (verdict.sets_exit_mode) program().exit_mode = verdict.exit_mode;
    if (verdict.run) return;
    // The console has not been taken over yet: the text goes to the host's standard output.
    for (const std::string& line : verdict.output) {
        std::string text = sjis_to_utf8(line) + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
    std::exit(0);
}

}  // namespace talyx
