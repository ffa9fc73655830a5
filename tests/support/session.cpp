/*
 * Runs the program's screens inside the test process, on the headless host with scripted keys.
 * When the keys run out the host calls the installed function, which either loads the next stage's
 * keys or throws NoMoreKeys for run_until_keys_run_out to catch. start_session comes first, since
 * the machine, key script, stages and program state are shared by the whole process. The readers
 * look at text page 0, the graphics plane and the host's snapshots.
 */
#include "support/session.h"

#include <deque>

#include <gtest/gtest.h>

#include "datastore/store_state.h"
#include "host/host_headless.h"
#include "host/snapshot.h"
#include "machine/graphics_plane.h"
#include "machine/host_interface.h"
#include "machine/machine.h"
#include "machine/text_display.h"
#include "program/program_state.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx::test {
namespace {

[[noreturn]] void throw_no_more_keys() { throw NoMoreKeys(); }

std::deque<KeyStage>& stages_to_come() {
    static std::deque<KeyStage> stages;
    return stages;
}

// The keys have run out: the next stage, or the end of the keys.
void next_stage() {
    if (stages_to_come().empty()) throw_no_more_keys();
    const KeyStage stage = std::move(stages_to_come().front());
    // Taken off the queue before its change runs, so a change that throws is not repeated.
    stages_to_come().pop_front();
    if (stage.change) stage.change();
    std::string error;
    if (!headless_add_script(stage.keys, error)) {
        ADD_FAILURE() << error;
        // The waiting code has no key to go on with, so it is unwound as well as the test failed.
        throw_no_more_keys();
    }
}

}  // namespace

void push_key_stages(std::vector<KeyStage> stages) {
    stages_to_come().assign(std::make_move_iterator(stages.begin()), std::make_move_iterator(stages.end()));
    headless_on_keys_ran_out(next_stage);
    // Loads the first stage at once; with an empty list this throws NoMoreKeys to the caller.
    next_stage();
}

void start_session() {
    reset_pc98();
    headless_reset();
    std::string error;
    headless_add_script("", error);  // an empty script of our own: TALYX_KEYS is never read
    headless_on_keys_ran_out(throw_no_more_keys);
    // Stages left by a test that stopped early must not feed this one.
    stages_to_come().clear();
    set_host(headless_host());
    // The screen layer and the key loop start as after a console start-up on a 25-row screen.
    reset_ui_state();
    reset_program_state();
    reset_store_state();
    // Reads startup_attr from the machine, so it has to follow reset_pc98.
    set_default_colours(pc98().text.startup_attr);
}

void start_screen_session() {
    start_session();
    set_default_colours(0xE1);
    program_function_keys();
    screen_rect(1, 1, 80, 25, rect_fill_codes, 32);
    screen_rect(1, 1, 80, 25, rect_fill_attrs, COLOR(colour_text));
}

void push_keys(std::string_view key_script) {
    std::string error;
    // A failed assertion returns from push_keys only; its caller runs on.
    ASSERT_TRUE(headless_add_script(key_script, error)) << error;
}

bool run_until_keys_run_out(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const NoMoreKeys&) {
        // Any other exception passes through to the test.
        return false;
    }
}

std::vector<std::string> snapshots_of_run(std::string_view key_script, const std::function<void()>& body,
                                          const std::string& who) {
    // Counted before the run, so that snapshots taken earlier in the session are left out.
    const int before = snapshot_count();
    push_keys(key_script);
    EXPECT_TRUE(run_until_keys_run_out(body)) << who << " wanted more keys";
    return snapshots_since(before);
}

std::string row_text(int row) { return snapshot_row(row); }

std::string row_text(int row, int col, int width) {
    std::string sjis;
    const TextPage& page = pc98().text.page[0];
    for (int c = col; c < col + width && c <= text_cols; ++c) {
        std::uint16_t code = page.code[static_cast<std::size_t>(cell_index(c, row))];
        // A right half in the first column is kept, since its left half lies outside the range.
        if (cell_is_right_half(code) && c > col) continue;  // the left half gave the character
        sjis += cell_to_sjis(code);
    }
    return sjis_to_utf8(sjis);
}

std::uint8_t attr_at(int col, int row) {
    return pc98().text.page[0].attr[static_cast<std::size_t>(cell_index(col, row))];
}

std::uint16_t code_at(int col, int row) {
    return pc98().text.page[0].code[static_cast<std::size_t>(cell_index(col, row))];
}

int pixel(int x, int y) { return pc98().gfx.pixel[static_cast<std::size_t>(y * gfx_width + x)]; }

std::string screen_text() {
    std::string out;
    for (int row = 1; row <= pc98().text.display_rows; ++row) out += snapshot_row(row) + "\n";
    return out;
}

int beeps() { return pc98().beeps; }

int snapshot_count() { return static_cast<int>(headless_snapshots().size()); }

std::string snapshot(int number) {
    const auto& snaps = headless_snapshots();
    // A number out of range gives an empty string.
    if (number < 1 || number > static_cast<int>(snaps.size())) return {};
    return snaps[static_cast<std::size_t>(number - 1)];
}

std::vector<std::string> snapshots_since(int before) {
    std::vector<std::string> out;
    // With before = 2 and four snapshots taken, gives numbers 3 and 4.
    for (int i = before + 1; i <= snapshot_count(); ++i) out.push_back(snapshot(i));
    return out;
}

}  // namespace talyx::test
