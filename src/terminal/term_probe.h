#pragma once
// The terminal probe at start, in one round trip: a glyph of East Asian ambiguous width is written at
// the top-left corner and the terminal is asked where its cursor went; with graphics asked for as well,
// whether it shows kitty graphics (a query image), its device attributes (4: sixel) and the size of its
// cells in pixels. The device attributes come last: every terminal answers them, in order.
// The answers are taken out of the input by a filter (pure, so it is fuzzed with the decoder), also
// when they come after the probe gave up, so that no answer reaches a screen as ESC and keys.
#include <string>
#include <string_view>

namespace talyx {

// What the terminal answered.
struct ProbeAnswers {
    int width = 0;  // columns of the test glyph: 1 or 2; 0 no answer (yet); -1 a report of another column
    bool kitty = false;
    bool sixel = false;
    int cell_w = 0, cell_h = 0;  // pixels of a cell; 0 unknown
    bool attributes = false;     // the device attributes came (the last answer)
};

// The filter between the terminal and the input decoder while answers may come.
struct ProbeFilter {
    bool graphics = false;      // the graphics questions were asked: the device attributes end the answers
    bool any_position = false;  // during the probe: any cursor position report is the answer
    std::string pending;        // the beginning of what may be an answer, held until it ends
    ProbeAnswers answers;
};

// The bytes with every complete answer taken out (a string command, APC or DCS, of any kind too: none
// is a key); the beginning of a possible answer at the end stays pending. Late, only the cursor reports
// of the test glyph (row 1, column 2 or 3) count, since others are keys (ESC [ 1 ; 2 R is SHIFT+f3).
std::string filter_probe_answers(ProbeFilter& filter, std::string_view bytes);
// The pending bytes, given up as input (the Esc timeout passed with no more of them).
std::string flush_probe_filter(ProbeFilter& filter);
// True when every answer asked for has come.
bool probe_answered(const ProbeFilter& filter);

// The probe's question: the test glyph and the position request, with graphics the kitty query, the
// cell size request and the device attributes request.
std::string probe_question(bool graphics);

// Writes the question and reads until every answer came or timeout_ms passed; bytes that are no answer
// (keys typed meanwhile) are appended to typeahead. The filter keeps what it found, and what may still
// be pending of a late answer.
void probe_terminal(int in_fd, int out_fd, int timeout_ms, ProbeFilter& filter, std::string& typeahead);

// Columns the terminal gave the test glyph: 1 or 2, or 0 when it did not answer within timeout_ms.
// Bytes that arrived and are not the answer (keys typed meanwhile) are appended to typeahead.
int probe_ambiguous_width(int in_fd, int out_fd, int timeout_ms, std::string& typeahead);

}  // namespace talyx
