#pragma once
// The keys the design screens share: the exit list of their fields and the moves a field's result asks for.
#include <string>
#include <string_view>

namespace talyx {

inline const std::string kt_ctrl_e("\x00\x05", 2);
inline const std::string kt_ctrl_x("\x00\x18", 2);

// CTRL+E, CTRL+X, up, down, SHIFT+RETURN and every function key: the exit list of the item fields.
const std::string& item_field_keys();
// True when a field or key result asks for the previous item (up, CTRL+E) or the next one (down, CTRL+X).
bool result_is_previous(std::string_view result);
bool result_is_next(std::string_view result);
// True for f10 and SHIFT+RETURN, which commit an editor's work.
bool result_is_commit(std::string_view result);

}  // namespace talyx
