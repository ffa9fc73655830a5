#pragma once
// The mapping screen of the design change: for every item of the new design, the number of the old
// item whose data it takes (0: none), beside the list of the old items as the target's file has them.
namespace talyx {

// Edits a working copy of the definition's new-to-old map: f10 or SHIFT+RETURN commit it (entries above
// the item count become 0), ESC drops it. ROLL UP and ROLL DOWN move the list of old items. Numbers
// above the old item count are accepted (they give empty values, old count + 1 the old cushion). Returns
// at once while the design has no items; message 13 when the old names do not fit the memory budget.
void edit_item_map();

}  // namespace talyx
