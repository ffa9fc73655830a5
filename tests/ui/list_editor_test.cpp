// The list editor: the scroll step at both ends of a list, the moves and keep/leave keys, the marks and
// each screen's key settings (type-ahead, function-key letter, SHIFT+RETURN, cursor).
#include "ui/list_editor.h"

#include "machine/console_driver.h"
#include "support/keys_fixture.h"
#include "ui/keys.h"

namespace talyx::test {
namespace {

// Drives the list editor with typed keys over a small numbered list and checks what it leaves
// behind: the ending move, the current item, the top item, the marks and the rows on the screen.
// Fixture supplies the callbacks through which the editor draws and marks, and records their
// effects. The first tests call the scrolling functions directly; the later ones run the whole key
// loop, mostly through run_on, with a step callback that notes the keys the list does not handle
// itself. Every expectation rests on items and rows counted from these three positions.
constexpr int list_left = 10, list_right = 30, list_top = 5;

// A list of count items on rows 5.., each row showing "item N" and its mark; drawn rows are recorded.
struct Fixture {
    ListEditor list;
    std::vector<int> drawn;
    std::vector<char> marks;
    // Items count from 1, so marks has an unused slot 0 and needs count + 1 entries. With count 0
    // there is no slot for item 1, so neither callback may be called for it.
    Fixture(int count, int rows, ListSettings settings = {}) : marks(static_cast<std::size_t>(count) + 1, '.') {
        list.view = {list_left, list_right, list_top, list_top + rows - 1, count};
        list.settings = settings;
        // The callbacks hold this, so a Fixture must stay where it was built; a copy would go on
        // drawing and marking through the first object.
        list.draw_row = [this](int item, int row) {
            drawn.push_back(item);
            put_text(list_left, row, "item " + std::to_string(item) + marks[static_cast<std::size_t>(item)]);
        };
        list.set_mark = [this](int item, bool on) { marks[static_cast<std::size_t>(item)] = on ? '*' : '.'; };
        draw_list_rows(list.view, list.draw_row);
        // The first drawing is forgotten, so that drawn holds just the rows a test itself causes
        // to be drawn.
        drawn.clear();
    }
    // The rows of the list as shown.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int r = list.view.first_row; r <= list.view.last_row; ++r) out.push_back(row_text(r));
        return out;
    }
    std::string marked() const { return std::string(marks.begin() + 1, marks.end()); }
};

// The whole screen row of an unmarked item: nine blanks up to column 10, then the text and the dot
// that stands for no mark. A marked item ends in an asterisk and would not match.
std::string shown(int item) { return std::string(list_left - 1, ' ') + "item " + std::to_string(item) + "."; }

using ListEditorTest = KeysTest;

TEST_F(ListEditorTest, TheCurrentItemIsScrolledIntoViewOneRowAtATime) {
    struct Case {
        const char* name;
        int top, current;  // in
        int want_top;
        std::vector<int> want_drawn;  // the rows that came in, in order
    };
    // With four rows the last item shown is top + 3. Going from top 1 to item 8 therefore ends at
    // top 8 - 3 = 5, and items 5 to 8 come in one by one; going back, the wanted item itself
    // becomes the top.
    const std::vector<Case> cases = {
        {"already on the last row", 1, 4, 1, {}},
        {"one below: one row on", 1, 5, 2, {5}},
        {"far below: a row at a time", 1, 8, 5, {5, 6, 7, 8}},
        {"already on the first row", 5, 5, 5, {}},
        {"far above: back a row at a time", 6, 2, 2, {5, 4, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_screen_session();
        Fixture f(10, 4);
        // Setting top does not change the screen, so the rows are drawn again before the scroll;
        // otherwise the rows it shifts would still be those from item 1.
        f.list.view.top = c.top;
        draw_list_rows(f.list.view, f.list.draw_row);
        f.drawn.clear();
        EXPECT_EQ(scroll_to_item(f.list.view, c.current, f.list.draw_row), c.current);
        EXPECT_EQ(f.list.view.top, c.want_top);
        EXPECT_EQ(f.drawn, c.want_drawn);
        EXPECT_EQ(f.rows(), (std::vector<std::string>{shown(c.want_top), shown(c.want_top + 1), shown(c.want_top + 2),
                                                      shown(c.want_top + 3)}));
    }
}

TEST_F(ListEditorTest, AKeyTypedWhileScrollingStopsOnTheItemAtTheEdge) {
    Fixture f(10, 4);
    press_all({k_char('x')});
    // The waiting key ends the scroll after one row: top goes from 1 to 2, and the result is item
    // 5, now on the last row, instead of the 9 asked for. A caller must take the returned item as
    // the current one.
    EXPECT_EQ(scroll_to_item(f.list.view, 9, f.list.draw_row, true), 5);
    EXPECT_EQ(f.list.view.top, 2);
    // Only top is set, without drawing, so the rows on the screen no longer fit it; the checks
    // below look at the result and top alone.
    f.list.view.top = 6;
    EXPECT_EQ(scroll_to_item(f.list.view, 1, f.list.draw_row, true), 1);  // nothing typed: all the way
    EXPECT_EQ(f.list.view.top, 1);
}

// Six items on four rows leave 6 - 4 + 1 = 3 as the highest top, so two rolls on succeed and the
// third returns false with top unchanged.
TEST_F(ListEditorTest, RollingByKeyStopsAtBothEnds) {
    Fixture f(6, 4);
    EXPECT_FALSE(roll_list(f.list.view, ScrollWay::back, f.list.draw_row));
    EXPECT_TRUE(roll_list(f.list.view, ScrollWay::on, f.list.draw_row));
    EXPECT_TRUE(roll_list(f.list.view, ScrollWay::on, f.list.draw_row));
    EXPECT_FALSE(roll_list(f.list.view, ScrollWay::on, f.list.draw_row));
    EXPECT_EQ(f.list.view.top, 3);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{shown(3), shown(4), shown(5), shown(6)}));
    EXPECT_TRUE(roll_list(f.list.view, ScrollWay::back, f.list.draw_row));
    EXPECT_EQ(f.rows()[0], shown(2));

    // Lines the caller writes itself: the rows move up and the row that comes in stays blank.
    ListView lines{list_left, list_right, list_top, list_top + 3};
    // This view covers the same screen rows but has no item count of its own. Items 2 to 5 are on
    // the screen from the roll above, so one scroll on leaves 3, 4, 5 and a blank row, while the
    // fixture's own top stays at 2.
    scroll_list(lines, ScrollWay::on, nullptr);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{shown(3), shown(4), shown(5), ""}));
}

// Runs the list on keys typed one by one as it waits (a key script), after keys typed ahead; gives the
// move that ended it, and the codes of the keys left to the step in steps.
ListMove run_on(Fixture& f, const std::string& script, std::vector<int>& steps,
                const std::vector<Press>& typed_ahead = {}) {
    // The step keeps a reference to steps, so the vector must live as long as the fixture may
    // still run the list.
    f.list.step = [&steps](ListEditor&, const ListKey& key) {
        steps.push_back(key.code);
        return ListMove::stay;
    };
    // The keys typed ahead go in before the script, so they are already waiting at the first read.
    // Script keys come only as the list waits, which is why a flush of the type-ahead does not
    // lose them.
    press_all(typed_ahead);
    push_keys(script);
    // If the keys run out before the list ends, stay is returned, which no case expects as its
    // ending move.
    ListMove move = ListMove::stay;
    EXPECT_TRUE(run_until_keys_run_out([&] { move = run_list_editor(f.list); })) << "the list wanted more keys";
    return move;
}

TEST_F(ListEditorTest, KeysMoveMarkKeepAndLeave) {
    struct Want {
        ListMove move;
        int current, top;
        std::string marked;
        std::vector<int> steps;  // the keys the list left to the step
    };
    struct Case {
        const char* name;
        int count;
        ListMarks marks;
        const char* keys;
        Want want;
    };
    // In the case of the two ends, UP and CTRL+E leave item 1 current, three CTRL+X reach item 3
    // and stop there, and the last CTRL+E gives 2. f1 sets a mark and does not toggle it: pressed
    // twice on item 3 it leaves the mark on. The empty list still reports current 1, though there
    // is no such item.
    const std::vector<Case> cases = {
        {"down past the last row scrolls one row",
         6,
         ListMarks::none,
         "<DOWN><DOWN><DOWN><DOWN><ESC>",
         {ListMove::leave, 5, 2, "......", {}}},
        {"and up past the first row back",
         6,
         ListMarks::none,
         "<DOWN><DOWN><DOWN><DOWN><UP><UP><UP><UP><F10>",
         {ListMove::keep, 1, 1, "......", {}}},
        {"no move before the first or past the last item",
         3,
         ListMarks::none,
         "<UP><C-E><C-X><C-X><C-X><C-E><S-RET>",
         {ListMove::keep, 2, 1, "...", {}}},
        {"other keys go to the step",
         3,
         ListMarks::none,
         "q<TAB><RET><ESC>",
         {ListMove::leave, 1, 1, "...", {'q', key::tab, key::ret}}},
        {"f1 marks and moves on, and stays on the last item",
         3,
         ListMarks::rows,
         "<F1><DOWN><F1><F1><F10>",
         {ListMove::keep, 3, 1, "*.*", {}}},
        {"f2 unmarks; f6 and f7 go to the step without all-marks",
         3,
         ListMarks::rows,
         "<F1><UP><F2><F6><F7><ESC>",
         {ListMove::leave, 2, 1, "...", {key::f1 + 5, key::f1 + 6}}},
        {"f6 marks every item, then f2 one", 6, ListMarks::all, "<F6><F2><F10>", {ListMove::keep, 2, 1, ".*****", {}}},
        {"f7 unmarks every item", 3, ListMarks::all, "<F1><F1><F7><F10>", {ListMove::keep, 3, 1, "...", {}}},
        {"without marks f1 goes to the step",
         3,
         ListMarks::none,
         "<F1><ESC>",
         {ListMove::leave, 1, 1, "...", {key::f1}}},
        {"an empty list takes only ESC and the keep keys",
         0,
         ListMarks::all,
         "<DOWN><F1>q<F10>",
         {ListMove::keep, 1, 1, "", {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_screen_session();
        // The letter that follows a function key is dropped here; kept, it would be read as the
        // same key again, and f6 or f7 would reach the step twice.
        Fixture f(c.count, 4, {.drop_function_letter = true, .marks = c.marks});
        std::vector<int> steps;
        EXPECT_EQ(run_on(f, c.keys, steps), c.want.move);
        EXPECT_EQ(f.list.current, c.want.current);
        EXPECT_EQ(f.list.view.top, c.want.top);
        EXPECT_EQ(f.marked(), c.want.marked);
        EXPECT_EQ(steps, c.want.steps);
    }
}

TEST_F(ListEditorTest, AStepMovesTheListOrStopsIt) {
    Fixture f(10, 4);
    // The jump to 8 gives top 5, the move on to 9 gives top 6, and stop ends the list with both
    // left as they are.
    f.list.step = [](ListEditor& list, const ListKey& key) {
        if (key.code == 'j') list.current = 8;  // a jump: the list scrolls to it before the next key
        if (key.code == 'n') return ListMove::next;
        return key.code == 's' ? ListMove::stop : ListMove::stay;
    };
    push_keys("jn<SNAP>s");
    ListMove move = ListMove::stay;
    ASSERT_TRUE(run_until_keys_run_out([&] { move = run_list_editor(f.list); }));
    EXPECT_EQ(move, ListMove::stop);
    EXPECT_EQ(f.list.current, 9);
    EXPECT_EQ(f.list.view.top, 6);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{shown(6), shown(7), shown(8), shown(9)}));
}

TEST_F(ListEditorTest, EachScreenKeepsItsKeyHandling) {
    // The definition is made once and must last through all the cases, so the loop below only
    // flushes keys between them.
    set_function_key(15, "\r");  // SHIFT+f5 types 0Dh: SHIFT+RETURN's key text under another key's code
    // The code carries no shift: it is the same as that of f5, so the step cannot tell the two
    // apart by code.
    const int shift_f5 = key::f1 + 4;
    struct Case {
        const char* name;
        ListSettings settings;
        std::vector<Press> typed_ahead;  // in the buffer before the list reads its first key
        const char* keys;
        ListMove want_move;
        int want_current;
        std::vector<int> want_steps;
    };
    const Press f3{static_cast<std::uint8_t>(scan::f1 + 2), 0};
    const Press shift_f5_press{static_cast<std::uint8_t>(scan::f1 + 4), 0, shift_bit};
    // Three DOWN keys waiting take the list from item 1 to 4 when type-ahead is kept. With the
    // flush, the first is acted on and the other two are lost, which leaves item 2.
    const std::vector<Case> cases = {
        {"type-ahead kept", {}, {k_down, k_down, k_down}, "<ESC>", ListMove::leave, 4, {}},
        {"type-ahead flushed after each key",
         {.flush_type_ahead = true},
         {k_down, k_down, k_down},
         "<ESC>",
         ListMove::leave,
         2,
         {}},
        {"a function key's letter read as the key again",
         {},
         {f3},
         "<ESC>",
         ListMove::leave,
         1,
         {key::f1 + 2, key::f1 + 2}},
        {"a function key's letter dropped",
         {.drop_function_letter = true},
         {f3},
         "<ESC>",
         ListMove::leave,
         1,
         {key::f1 + 2}},
        {"SHIFT+RETURN by code", {.shift_return = ShiftReturn::by_code}, {}, "<S-RET>", ListMove::keep, 1, {}},
        {"its key text is no SHIFT+RETURN by code",
         {.shift_return = ShiftReturn::by_code},
         {shift_f5_press},
         "<ESC>",
         ListMove::leave,
         1,
         {shift_f5}},
        {"SHIFT+RETURN by key text",
         {.shift_return = ShiftReturn::by_text},
         {shift_f5_press},
         "",
         ListMove::keep,
         1,
         {}},
        {"SHIFT+RETURN by key text or code",
         {.shift_return = ShiftReturn::by_code_or_text},
         {shift_f5_press},
         "",
         ListMove::keep,
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flush_keys();
        Fixture f(6, 4, c.settings);
        std::vector<int> steps;
        EXPECT_EQ(run_on(f, c.keys, steps, c.typed_ahead), c.want_move);
        EXPECT_EQ(f.list.current, c.want_current);
        EXPECT_EQ(steps, c.want_steps);
    }
}

TEST_F(ListEditorTest, TheCursorAndTheHighlightWaitOnTheCurrentRow) {
    for (const bool shown_cursor : {true, false}) {
        SCOPED_TRACE(shown_cursor);
        Fixture f(6, 4, {.cursor_col = 22, .show_cursor = shown_cursor});
        std::vector<std::string> seen;
        // The highlight goes on before the wait for a key and off before the step sees that key,
        // so the step runs with the row plain. ESC takes it off as well, without calling the step,
        // hence the final "3-".
        f.list.highlight = [&](int item, bool on) { seen.push_back(std::to_string(item) + (on ? "+" : "-")); };
        f.list.step = [&](ListEditor&, const ListKey&) {  // as the key was read
            seen.push_back(std::to_string(cursor_col()) + "," + std::to_string(cursor_row()) + " cursor " +
                           std::to_string(cursor_type()));
            return ListMove::next;
        };
        push_keys("qq<ESC>");
        ASSERT_TRUE(run_until_keys_run_out([&] { run_list_editor(f.list); }));
        const std::string type = shown_cursor ? "1" : "0";
        EXPECT_EQ(seen, (std::vector<std::string>{"1+", "1-", "22,5 cursor " + type, "2+", "2-", "22,6 cursor " + type,
                                                  "3+", "3-"}));
    }
}

TEST_F(ListEditorTest, AFieldPerItemIsTheStepsOwn) {
    // by_key false: the loop reads no key; the step edits the current item's field and gives the move.
    Fixture f(6, 4, {.by_key = false, .redraw_current = false});
    std::vector<int> rows;
    f.list.step = [&rows](ListEditor& list, const ListKey& key) {
        EXPECT_EQ(key.code, 0);
        rows.push_back(list.row());
        // No key is read in this mode, so ESC and the keep keys cannot end the list; the step has
        // to return an ending move itself.
        if (list.current == 6) return ListMove::keep;
        return ListMove::next;
    };
    EXPECT_EQ(run_list_editor(f.list), ListMove::keep);
    // Items 1 to 4 stand on rows 5 to 8; items 5 and 6 are each scrolled in on row 8, so that row
    // is seen three times.
    EXPECT_EQ(rows, (std::vector<int>{5, 6, 7, 8, 8, 8}));
    EXPECT_EQ(f.drawn, (std::vector<int>{5, 6}));  // only the rows that came in
}

}  // namespace
}  // namespace talyx::test
