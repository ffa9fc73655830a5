#pragma once
// Key scripts: UTF-8 text that stands for the keys a person would press, plus directives for the
// headless host (docs/TESTING.md). Every character other than "<" and line ends is typed as itself;
// a run of non-ASCII characters is one burst of Shift-JIS (composed text); <NAME> is a named key or
// a directive.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talyx {

enum class ScriptItemKind {
    key,         // scan, ch, shift
    burst,       // text (Shift-JIS), typed at once
    snap,        // append the shown page to the snapshot file
    snap_wait,   // ... at the program's next wait for time to pass
    snap_waits,  // ... at each of its waits for time until its next wait for a key, when the page changed
    wait,        // let seconds of virtual time pass with no key
    ahead        // the next key is typed ahead, so that a non-waiting poll sees it
};

struct ScriptItem {
    ScriptItemKind kind = ScriptItemKind::key;
    std::uint8_t scan = 0;
    std::uint8_t ch = 0;
    std::uint8_t shift = 0;
    std::string text;
    int seconds = 0;
    int polls = 0;  // ahead: typed at this poll of a running job (0: at the first poll of any kind)
};

// Parses a whole script. On a malformed one returns false with error naming the line and the token.
bool parse_key_script(std::string_view utf8, std::vector<ScriptItem>& items, std::string& error);

}  // namespace talyx
