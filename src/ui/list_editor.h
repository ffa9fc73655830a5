#pragma once
// The list editor: items 1..count one per row of a rectangle, a current item kept in view by scrolling
// one row at a time, ↑ or CTRL+E and ↓ or CTRL+X to move, f·10 or SHIFT+RETURN to keep, ESC to leave,
// and f·1/f·2 (f·6/f·7 for all items) as marks where a screen has them. The caller draws the rows and
// takes the keys the loop leaves; a private copy of what is edited and its commit stay with the caller.
//
// How a screen uses it (the item names, the attribute rules, the item choices, a new-to-old item map):
//   ListEditor list;
//   list.view = {left, right, first_row, last_row, count};  // the rows' rectangle and the items
//   list.draw_row = [&](int item, int row) { ... };         // one item's row, as the screen shows it
//   list.settings = {...};                                  // the screen's own key handling (below)
//   list.step = [&](ListEditor& l, const ListKey& key) { ... return ListMove::...; };
//   switch (run_list_editor(list)) { keep: commit the copy; leave: drop it; stop: report the shortage }
// A screen that edits a field per item sets settings.by_key = false: its step edits the field on
// list.row() and turns the key that ended it into a move (a move may set list.current first, as a jump
// does before ListMove::next). A second list beside it that scrolls by ROLL UP and ROLL DOWN alone is a
// ListView of its own moved with roll_list.
#include <functional>
#include <string>

namespace talyx {

// Where a list stands on the screen and which item is on its first row.
struct ListView {
    int left = 1, right = 80;         // the columns of a row
    int first_row = 1, last_row = 1;  // the list's rows
    int count = 0;                    // the items, 1..count
    int top = 1;                      // the item on the first row
    int rows() const { return last_row - first_row + 1; }
    int row_of(int item) const { return first_row + item - top; }
    int bottom_item() const { return top + rows() - 1; }  // the item on the last row
};

// Draws one item on its row; the list calls it for items 1..count only.
using RowDrawer = std::function<void(int item, int row)>;

// back: the rows move down one and the item above the top comes in; on: they move up one and the item
// below the last row comes in.
enum class ScrollWay { back, on };

// The scroll step: the rectangle scrolls one row, the top follows, and the item that came in is drawn
// when it is one of 1..count (draw may be empty, for lines that the caller writes itself).
void scroll_list(ListView& view, ScrollWay way, const RowDrawer& draw);
// The scroll step by a key: only while an item lies beyond the list's edge in that way; false at the end.
bool roll_list(ListView& view, ScrollWay way, const RowDrawer& draw);
// Draws the rows of the items from the top on (rows past the last item are left as they are).
void draw_list_rows(const ListView& view, const RowDrawer& draw);
// Scrolls one step at a time until current is on a row of the list and gives current back. With
// stop_on_key a key typed meanwhile (poll_key after each step) stops the scrolling: current becomes the
// item that has just come in at the edge.
int scroll_to_item(ListView& view, int current, const RowDrawer& draw, bool stop_on_key = false);

// Where a pass over the current item goes.
enum class ListMove {
    stay,      // the same item again
    previous,  // the item above, if any
    next,      // the item below, if any
    keep,      // f·10 or SHIFT+RETURN: the caller commits its copy
    leave,     // ESC: the caller drops it
    stop       // the caller's step failed (a memory shortage): the loop ends
};

// A key the loop read and did not take (code and key text as read_key gives them); empty for a field.
struct ListKey {
    int code = 0;
    std::string text;
};

// SHIFT+RETURN recognised by its key code 100Dh, by its key text 10h 0Dh, or by either.
enum class ShiftReturn { by_code, by_text, by_code_or_text };
// rows: f·1 marks and f·2 unmarks the current item, then the next item is current; all: also f·6 marks
// and f·7 unmarks every item, and the rows shown are drawn again.
enum class ListMarks { none, rows, all };

// Each screen's own key handling. The defaults are those of no screen in particular.
struct ListSettings {
    bool by_key = true;                 // the loop reads a key per pass; false: the step edits a field
    bool redraw_current = true;         // the current row is drawn before each pass
    int cursor_col = 0;                 // where the cursor waits on the current row; 0: not placed
    bool show_cursor = true;            // the cursor shown (or hidden) while a key is awaited
    bool flush_type_ahead = false;      // keys typed ahead are dropped after each key
    bool drop_function_letter = false;  // a function key's letter is dropped from the type-ahead
    ShiftReturn shift_return = ShiftReturn::by_code;
    ListMarks marks = ListMarks::none;
};

struct ListEditor;
// The caller's part of a pass: a key the loop did not take (by_key), or the field of the current item.
using ListStep = std::function<ListMove(ListEditor& list, const ListKey& key)>;

struct ListEditor {
    ListView view;
    int current = 1;
    ListSettings settings;
    RowDrawer draw_row;                                // required
    ListStep step;                                     // required for a field; by key, empty takes no more keys
    std::function<void(int item, bool on)> set_mark;   // required with marks
    std::function<void(int item, bool on)> highlight;  // the current item shown as awaiting a key (on) and back
    int row() const { return view.row_of(current); }
};

// The loop: keep the current item in view, redraw it, read its key (or let the step edit its field),
// move, until a pass keeps, leaves or stops; gives that move. A list without items takes only ESC and
// the keep keys. The rows are drawn by the caller before the first pass (draw_list_rows).
ListMove run_list_editor(ListEditor& list);

}  // namespace talyx
