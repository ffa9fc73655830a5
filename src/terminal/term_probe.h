#pragma once
// The glyph-width probe: a glyph of East Asian ambiguous width is written at the top-left corner and
// the terminal is asked where its cursor went.
#include <string>

namespace talyx {

// Columns the terminal gave the test glyph: 1 or 2, or 0 when it did not answer within timeout_ms.
// Bytes that arrived and are not the answer (keys typed meanwhile) are appended to typeahead.
int probe_ambiguous_width(int in_fd, int out_fd, int timeout_ms, std::string& typeahead);

}  // namespace talyx
