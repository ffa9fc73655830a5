// The list menu: choosable items, hot keys, scrolling, columns, exit keys and marks.
#include "ui/menu.h"

#include "machine/console_driver.h"
#include "machine/keyboard.h"
#include "support/keys_fixture.h"
#include "ui/keys.h"
#include "ui/list_block.h"
#include "ui/ui_state.h"

namespace talyx::test {
namespace {

// Drives the list menu with scripted keys and checks the chosen item, the first visible item, the
// key text, the colours and the saved screen areas. The first item, the current item and the
// result string are passed in and changed by the call; on entry the result also selects the frame
// style and mark-all. Keys have to be queued before menu is called, because it reads them until
// one ends it. To see the bar or the cursor while the menu still waits, tests queue HELP and
// sample the machine from the help hook, which needs a help page set.
struct MenuCase {
    const char* name;
    std::vector<std::string> items;  // without the unused index 0 and the closing empty string
    int columns, width, height;
    int first, current;  // in
    std::vector<Press> keys;
    int want_current, want_first;
    std::string want_key_text;
};

// The first item moves by whole rows. With three rows and one column, going down from item 3 twice
// gives current 5 and first 3. With two columns, items 1 to 6 are visible, so down from 5 goes to
// 7 and the first item becomes 3. A current item outside the window opens on the top row: item 10
// in two columns gives first 9.
TEST_F(KeysTest, MenuCases) {
    // The first letters all differ, which keeps hot keys switched on: 'i' finds item 9.
    const std::vector<std::string> ten = {"a1", "b2", "c3", "d4", "e5", "f6", "g7", "h8", "i9", "j10"};
    const std::vector<MenuCase> cases = {
        {"down skips a separator and a note",
         {"Apple", "-----", "*note", "Berry"},
         1,
         20,
         6,
         1,
         1,
         {k_down, k_return},
         4,
         1,
         kt_return},
        {"up skips back over them",
         {"Apple", "-----", "*note", "Berry"},
         1,
         20,
         6,
         1,
         4,
         {k_up, k_return},
         1,
         1,
         kt_return},
        {"a start on an unchoosable item steps forward",
         {"Apple", "-----", "Berry"},
         1,
         20,
         6,
         1,
         2,
         {k_return},
         3,
         1,
         kt_return},
        {"a start on an unchoosable last item steps back",
         {"Apple", "Berry", "-----"},
         1,
         20,
         6,
         1,
         3,
         {k_return},
         2,
         1,
         kt_return},
        {"a step past either end is undone",
         {"Apple", "Berry"},
         1,
         20,
         6,
         1,
         1,
         {k_up, k_down, k_down, k_return},
         2,
         1,
         kt_return},
        {"a step onto a separator at the end turns back",
         {"Apple", "Berry", "-----"},
         1,
         20,
         6,
         1,
         2,
         {k_down, k_return},
         2,
         1,
         kt_return},
        {"a hot key chooses its item and ends as RETURN",
         {"Apple", "Berry", "Cherry"},
         1,
         20,
         6,
         1,
         1,
         {k_char('c')},
         3,
         1,
         kt_return},
        {"two items with one first letter switch hot keys off",
         {"Apple", "Avocado", "Berry"},
         1,
         20,
         6,
         1,
         1,
         {k_char('b'), k_return},
         1,
         1,
         kt_return},
        {"an unchoosable item does not share its first byte",
         {"Apple", "-----", "-----", "Berry"},
         1,
         20,
         6,
         1,
         1,
         {k_char('B')},
         4,
         1,
         kt_return},
        {"all items unchoosable: RETURN ends on 1",
         {"*one", "-----", "*two"},
         1,
         20,
         6,
         3,
         3,
         {k_down, k_return},
         1,
         1,
         kt_return},
        {"a current beyond the visible rows opens on its row", ten, 1, 20, 3, 1, 8, {k_return}, 8, 8, kt_return},
        {"moving down past the last row scrolls one row",
         ten,
         1,
         20,
         3,
         1,
         3,
         {k_down, k_down, k_return},
         5,
         3,
         kt_return},
        {"moving up before the first row scrolls back", ten, 1, 20, 3, 5, 5, {k_up, k_up, k_return}, 3, 3, kt_return},
        {"a hot key far down ends at once, unscrolled", ten, 1, 20, 3, 1, 1, {k_char('i')}, 9, 1, kt_return},
        {"two columns: right and down", ten, 2, 40, 3, 1, 1, {k_right, k_down, k_down, k_return}, 6, 1, kt_return},
        {"two columns: down past the rows scrolls by a row", ten, 2, 40, 3, 1, 5, {k_down, k_return}, 7, 3, kt_return},
        {"two columns: a current beyond opens on its row", ten, 2, 40, 2, 1, 10, {k_return}, 10, 9, kt_return},
        {"CTRL+X and CTRL+E move like down and up",
         {"Apple", "Berry", "Cherry"},
         1,
         20,
         6,
         1,
         1,
         {{scan::none, 0x18, ctrl_bit}, {scan::none, 0x18, ctrl_bit}, {scan::none, 0x05, ctrl_bit}, k_return},
         2,
         1,
         kt_return},
        {"ESC ends with its key text", {"Apple", "Berry"}, 1, 20, 6, 1, 2, {k_escape}, 2, 1, kt_escape},
        {"a key outside the list is ignored",
         {"Apple", "Berry"},
         1,
         20,
         6,
         1,
         2,
         {{scan::ins, 0}, k_return},
         2,
         1,
         kt_return},
        {"a function key outside the list takes its letter along",
         {"Apple", "Berry"},
         1,
         20,
         6,
         1,
         2,
         {{scan::f1, 0}, k_return},
         2,
         1,
         kt_return},
        {"CTRL+A outside the list leaves the keys typed after it",
         {"Apple", "Berry"},
         1,
         20,
         6,
         1,
         1,
         {{scan::none, 0x01, ctrl_bit}, k_char('b')},
         2,
         1,
         kt_return},
        {"an empty list waits for an exit key", {}, 1, 20, 6, 1, 1, {k_char('z'), k_escape}, 1, 1, kt_escape},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        press_all(c.keys);
        // Copies, because menu writes both back and the table row is const.
        int first = c.first, current = c.current;
        std::string result;
        menu(10, 5, c.width, c.height, list_block(c.items), c.columns, "", "", first, current, "", result);
        EXPECT_EQ(current, c.want_current);
        EXPECT_EQ(first, c.want_first);
        EXPECT_EQ(result, c.want_key_text);
        // Catches keys that menu should have consumed. In the f1 row a leftover "A" would also act
        // as the hot key of Apple and turn the expected 2 into 1.
        EXPECT_EQ(poll_key(), 0) << "keys left unread";
    }
}

TEST_F(KeysTest, MenuDrawsItemsInColumnsWithTheirLeadingBlanks) {
    // The explicit length keeps the leading zero byte, which a plain C string would end at.
    ListBlock items = list_block({"one", "(two", std::string("\0three", 6), "#four", "five"});
    int first = 1, current = 1;
    std::string result;
    // No key is queued, so with idle_list the menu has to draw and return without waiting for one.
    menu(10, 5, 30, 3, items, 2, "", "", first, current, idle_list, result);
    // Width 30 in two columns gives cells of 15. A plain item is set in by one blank, while "("
    // and "#" stand in that first place themselves.
    EXPECT_EQ(row_text(5, 10, 30), " one           (two           ");
    // The leading zero byte is shown as a blank, so "three" lines up with the plain items.
    EXPECT_EQ(row_text(6, 10, 30), " three         #four          ");
    EXPECT_EQ(row_text(7, 10, 30), " five                         ");
    EXPECT_EQ(cursor_type(), 0);
}

// The attributes of column 10, rows 5-7, each time HELP is pressed while the menu waits.
std::vector<std::vector<std::uint8_t>> seen_bars;
// Column 10 is the first column of the menus that use this hook, so one cell per row is enough to
// tell where the bar is. The page number is not needed.
void watch_bars(int) { seen_bars.push_back({attr_at(10, 5), attr_at(10, 6), attr_at(10, 7)}); }

TEST_F(KeysTest, MenuBarColoursAndTheChosenItem) {
    const Press help{scan::help, 0};
    ui().help_page = 1;
    ui().show_help_hook = watch_bars;
    seen_bars.clear();
    // Unselected rows have colour a, except the window's last row, which has u because it also
    // carries the frame's line.
    std::uint8_t a = COLOR(colour_window), u = COLOR(colour_hframe), bar = COLOR(colour_cursor_bar);
    std::uint8_t chosen = COLOR(colour_chosen);

    ListBlock items = list_block({"Apple", "(Berry", "Cherry"});
    int first = 1, current = 3;
    std::string result;
    // The bar starts on item 3, so the three HELP samples see it on rows 7, 6 and 5. The last down
    // puts it on item 2, which RETURN then takes.
    press_all({help, k_up, help, k_up, help, k_down, k_return});
    menu(10, 5, 20, 3, items, 1, "", "", first, current, "", result);
    ASSERT_EQ(seen_bars.size(), 3u);
    // On the window's last row the bar keeps the frame's underline; an item starting with "(" takes COLOR7.
    EXPECT_EQ(seen_bars[0], (std::vector<std::uint8_t>{a, a, static_cast<std::uint8_t>(bar + 8)}));
    // Berry starts with "(", so its bar has the chosen colour. Row 7 is back to u, not a, once the
    // bar has left it.
    EXPECT_EQ(seen_bars[1], (std::vector<std::uint8_t>{a, chosen, u}));
    EXPECT_EQ(seen_bars[2], (std::vector<std::uint8_t>{bar, a, u}));
    // After RETURN the chosen item stays marked, the others are painted back.
    EXPECT_EQ(attr_at(10, 5), a);
    EXPECT_EQ(attr_at(10, 6), chosen);
    // Column 29 is the last of the 20 columns from 10, so the mark spans the full width.
    EXPECT_EQ(attr_at(29, 6), chosen);
    EXPECT_EQ(attr_at(10, 7), u);

    // A hot key ends the menu as RETURN does, but nothing is marked: the bar is painted back.
    current = 1;
    press_all({k_char('c')});
    menu(10, 5, 20, 3, items, 1, "", "", first, current, "", result);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(attr_at(10, 5), a);
    EXPECT_EQ(attr_at(10, 7), u);
    ui().show_help_hook = nullptr;
}

TEST_F(KeysTest, MenuFunctionKeyEndsWithItsLetterInTheResult) {
    ListBlock items = list_block({"Apple", "Berry"});
    int first = 1, current = 1;
    std::string result;
    press_all({{static_cast<std::uint8_t>(scan::f1 + 2), 0}});
    // The list holds only the two-byte text 00 01, which matches any function key. The letter that
    // tells them apart is added to the result: f3 gives "C". Without this entry the key and its
    // letter would be ignored.
    menu(10, 5, 20, 3, items, 1, "", "", first, current, exit_keys({kt_function}), result);
    EXPECT_EQ(result, kt_function + "C");
}

TEST_F(KeysTest, MenuMarksDecideWhatIsSavedAndRestored) {
    ListBlock items = list_block({"Apple", "Berry"});
    for (char mark : {mark_restore, mark_no_save, '\0'}) {
        // The cast through uint8_t prints FEh as 254 even where char is signed.
        SCOPED_TRACE(static_cast<int>(static_cast<std::uint8_t>(mark)));
        SetUp();
        put_text(10, 5, "under the window");
        std::string before = row_text(5);
        int first = 1, current = 1;
        std::string result;
        // Taken before the menu opens, so the checks below count only what this call leaves on the
        // stack of saved areas.
        int depth = saved_area_depth();
        press_all({k_return});
        // A zero mark has to become an empty list; a one-character string would hand menu a zero
        // byte.
        std::string list = mark == 0 ? std::string() : std::string(1, mark);
        menu(10, 5, 20, 3, items, 1, "", "", first, current, list, result);
        if (mark == mark_restore) {
            EXPECT_EQ(row_text(5), before);
            // The menu saved the area and took it back itself, so nothing is left for the caller
            // to undo.
            EXPECT_EQ(saved_area_depth(), depth);
        } else if (mark == mark_no_save) {
            EXPECT_NE(row_text(5), before);
            // Nothing was saved, so the covered text cannot be brought back with restore_area.
            EXPECT_EQ(saved_area_depth(), depth);
        } else {
            EXPECT_NE(row_text(5), before);  // the window stays until the caller restores it
            EXPECT_EQ(saved_area_depth(), depth + 1);
            // Without a mark the caller owns the saved area and has to restore it, or it stays on
            // the stack.
            restore_area();
            EXPECT_EQ(row_text(5), before);
        }
    }
}

TEST_F(KeysTest, MenuResultFlagsChooseTheFrameStyleAndMarkAll) {
    ListBlock items = list_block({"Apple", "Berry"});
    struct StyleCase {
        std::string result;
        bool saved;   // styles 1 and 2 save the area; style 0 draws the frame only
        bool margin;  // style 1 also blanks the column left of the frame
    };
    // The rows enter as styles 1, 2 and 0: an empty result, 02h, and some other text.
    for (const StyleCase& c :
         {StyleCase{"", true, true}, StyleCase{"\x02", true, false}, StyleCase{"x", false, false}}) {
        SCOPED_TRACE(c.result);
        SetUp();
        // The menu starts in column 5 with its frame in column 4, so column 3 is the margin that
        // only style 1 blanks. Row 8 is the middle one of its three rows.
        put_text(3, 8, "X");
        int first = 1, current = 1;
        // A fresh copy for each row, since menu replaces the style flag with the key text.
        std::string result = c.result;
        int depth = saved_area_depth();
        press_all({k_return});
        menu(5, 7, 40, 3, items, 1, "", "", first, current, "", result);
        EXPECT_EQ(saved_area_depth(), c.saved ? depth + 1 : depth);
        EXPECT_EQ(row_text(8, 3, 1), c.margin ? " " : "X");
    }

    SetUp();
    int first = 1, current = 2;
    std::string result = "\x01";  // mark-all: the bar takes COLOR7
    ui().help_page = 1;
    seen_bars.clear();
    ui().show_help_hook = watch_bars;
    press_all({{scan::help, 0}, k_escape});
    menu(10, 5, 20, 3, items, 1, "", "", first, current, "", result);
    ASSERT_EQ(seen_bars.size(), 1u);
    // Index 1 is row 6, where item 2 is. Its name has no "(", so the colour can only come from the
    // mark-all flag.
    EXPECT_EQ(seen_bars[0][1], COLOR(colour_chosen));
    ui().show_help_hook = nullptr;
}

TEST_F(KeysTest, MenuWithFooterKeepsTheLastRowForIt) {
    ListBlock items = list_block({"a1", "b2", "c3", "d4"});
    int first = 1, current = 3;
    std::string result;
    press_all({k_return});
    // The height of 3 includes the footer, which leaves rows 5 and 6 for items and puts "foot" on
    // row 7. Without a footer item 3 would fit and first would stay 1.
    menu(10, 5, 20, 3, items, 1, "", "foot", first, current, "", result);
    EXPECT_EQ(first, 3);  // two list rows: item 3 opens on the top row
    EXPECT_EQ(row_text(7, 10, 4), "foot");
}

TEST_F(KeysTest, MenuKeepsTheCursorWithFCh) {
    ListBlock items = list_block({"Apple"});
    int first = 1, current = 1;
    std::string result;
    set_cursor(1);
    // Starts at -1, which is neither expected cursor type, so a hook that was not called makes the
    // check fail.
    static int seen = -1;
    ui().help_page = 1;
    ui().show_help_hook = [](int) { seen = cursor_type(); };
    press_all({{scan::help, 0}, k_return});
    menu(10, 5, 20, 3, items, 1, "", "", first, current, std::string(1, mark_keep_cursor), result);
    EXPECT_EQ(seen, 1);
    // Reset so that the value from the first menu cannot stand in for the second.
    seen = -1;
    press_all({{scan::help, 0}, k_return});
    menu(10, 5, 20, 3, items, 1, "", "", first, current, "", result);
    // Without the mark the cursor is off while the menu waits, and its old type 1 is back after
    // the call.
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(cursor_type(), 1);  // restored
    ui().show_help_hook = nullptr;
}

}  // namespace
}  // namespace talyx::test
