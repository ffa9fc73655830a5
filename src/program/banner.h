#pragma once
// The program's screen header, drawn by the main screen and by the jobs that take the whole screen.

namespace talyx {

// The title bar with the large title (band 0) or a plain band (1).
void draw_banner(int band);

}  // namespace talyx
