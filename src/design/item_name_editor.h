#pragma once
// The item-name editor of the design menus (new design and design change): names are typed one per row;
// lines can be deleted and inserted, moving the names, the attribute strings and the new-to-old map
// with them. Works on a working copy of the definition and changes it only when it commits.
namespace talyx {

// Runs the editor on the definition in memory. f10 or SHIFT+RETURN commit: the item count becomes the
// highest item with a name, the name column width one more than the longest name, items above the
// count empty with map entry 0, and every item without an attribute string gets the default one. ESC
// and a memory shortage (message 13) leave the definition as it was.
void edit_item_names();

}  // namespace talyx
