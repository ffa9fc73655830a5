/*
 * Offers the two line counts in a menu and writes the choice straight into the definition through
 * a reference.
 */
#include "design/lines_per_screen_menu.h"

#include "datastore/store_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace talyx {

void choose_lines_per_screen() {
    ui().help_page = 28;
    const std::string blank(1, '\0');  // an item that cannot be chosen, shown blank
    const ListBlock items = {"", blank, blank, sj("A) 20 行"), sj("B) 25 行"), blank, blank, ""};
    std::int16_t& lines = store().definition.lines_per_screen;
    int first = 1;
    // Entries count from 0, so A is 3 and B is 4; a stored value other than 20 starts on B.
    int current = lines == 20 ? 3 : 4;
    std::string result;
    menu(5, 17, 30, 3, items, 2, sj(" データ入力時行モード指定 "), "", first, current, exit_keys({}, mark_restore),
         result);
    if (result_key_is(result, kt_return)) lines = current == 3 ? 20 : 25;
}

}  // namespace talyx
