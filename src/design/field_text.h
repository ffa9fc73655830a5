#pragma once
// What a design field's text becomes: a stored text longer than its field stays whole when the field
// comes back untouched.
#include <string>
#include <string_view>

namespace talyx {

// The text to store after edit_line edited before at column col in width bytes and gave back edited:
// before itself when edited is what the field gives back untouched (before cut to the field, trailing
// blanks removed), so that passing over a name, list or jump that is longer than its field (loaded, or
// typed while the field was wider) does not cut it; otherwise edited.
std::string kept_unless_edited(std::string_view before, const std::string& edited, int col, int width);

}  // namespace talyx
