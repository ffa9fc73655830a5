// The line editor driven by scripted keys on the headless machine, and the input-mode switch.
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include "machine/console_driver.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "support/session.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace talyx {
namespace {

struct LineEditor : ::testing::Test {
    std::string key_result;

    void SetUp() override {
        start();
        ui().insert_mode = true;
        ui().front_end_interrupt = 0;
        for (auto& list : ui().input_mode_values) list.fill(0);
    }
    // A fresh machine whose keys type the program's own strings.
    static void start() {
        test::start_session();
        program_function_keys();
    }
    // Edits initial (UTF-8) with the keys and gives the result back as UTF-8.
    std::string edit(int col, int row, std::string_view initial, int width, int position, std::string_view keys,
                     std::string_view exit_list = "") {
        test::push_keys(keys);
        return sjis_to_utf8(edit_line(col, row, sj(initial), width, position, exit_list, key_result));
    }
};

TEST_F(LineEditor, TypingInsertAndOverwrite) {
    struct Case {
        const char* initial;
        int width, position;
        bool insert;
        const char* keys;
        const char* want;
    } cases[] = {
        {"", 10, 0, true, "abc<RET>", "abc"},
        {"ace", 10, 2, true, "b<RIGHT>d<RET>", "abcde"},
        {"abcde", 5, 1, true, "X<RET>", "Xabcd"},   // a full field: the end falls off
        {"abcde", 5, 0, true, "XY<RET>", "abcdY"},  // the cursor stays on the last column
        {"abcde", 10, 2, false, "XY<RET>", "aXYde"},
        {"abc", 10, 0, false, "de<RET>", "abcde"},  // overwriting at the end appends
        {"aあb", 10, 1, false, "い<RET>", "い b"},  // half of あ overwritten: a blank for the rest
        {"あb", 10, 1, false, "x<RET>", "x b"},
        {"あb", 10, 1, false, "い<RET>", "いb"},             // the whole of あ: nothing left over
        {"ab", 6, 0, true, "あいう<RET>", "abあい"},         // a burst longer than the room is cut
        {"abc", 6, 0, true, "あいう<RET>", "abcあ"},         // ... never inside a character
        {"  ab  ", 10, 1, true, "<RET>", "  ab"},            // trailing blanks go, leading ones stay
        {"ab", 10, 0, true, "<F3>c<TAB><C-A><RET>", "abc"},  // keys below 20h insert nothing
        // The width ends on the second byte of い: the cursor stops on its first byte.
        {"abcい", 5, 1, true, "<RIGHT><RIGHT><RIGHT><RIGHT>x<RET>", "abcx"},
        {"abcい", 5, 0, false, "<RIGHT>x<RET>", "abcx"},
    };
    for (const Case& c : cases) {
        start();
        ui().insert_mode = c.insert;
        EXPECT_EQ(edit(1, 5, c.initial, c.width, c.position, c.keys), c.want) << c.initial << " / " << c.keys;
        EXPECT_EQ(key_result, kt_return);
    }
}

TEST_F(LineEditor, EditingKeysMoveAndDeleteWholeCharacters) {
    struct Case {
        const char* initial;
        const char* keys;
        const char* want;
    } cases[] = {
        {"abc", "<LEFT><LEFT><DEL><RET>", "ac"},
        {"abc", "<C-S><C-S><C-G><RET>", "ac"},
        {"abc", "<BS><BS><RET>", "a"},
        {"aあb", "<LEFT><LEFT><DEL><RET>", "ab"},
        {"aあb", "<LEFT><BS><RET>", "ab"},
        {"aあb", "<HOME><LEFT><LEFT><LEFT><LEFT><RIGHT><RIGHT>x<RET>", "aあxb"},
        {"aあb", "<C-S><C-S><C-S><C-D>x<RET>", "axあb"},
        {"ab", "<RIGHT><RIGHT><DEL>c<RET>", "abc"},  // nothing beyond the end to move or delete
        {"ab", "<LEFT><LEFT><BS><LEFT>x<RET>", "xab"},
    };
    for (const Case& c : cases) {
        start();
        EXPECT_EQ(edit(1, 5, c.initial, 10, 0, c.keys), c.want) << c.initial << " / " << c.keys;
    }
}

TEST_F(LineEditor, FieldGeometryAndFirstCut) {
    // At column 75 a field of width 20 has room for 6 bytes; typing on in the last column pushes
    // the character there out.
    EXPECT_EQ(edit(75, 3, "", 20, 0, "abcdefghij<RET>"), "abcdej");
    EXPECT_EQ(test::row_text(3, 75, 6), "abcdej");
    EXPECT_EQ(cursor_col(), 80);

    // An initial text longer than the width whose byte at the width is a lead byte: cut before it.
    EXPECT_EQ(edit(1, 4, "abcdあい", 5, 0, "<RET>"), "abcd");
    EXPECT_EQ(edit(1, 4, "abcdあい", 5, 0, "x<RET>"), "abcdx");
    EXPECT_EQ(edit(1, 4, "abcあい", 5, 0, "<RET>"), "abcあ");

    // The field is shown padded to its width; the cursor stands at the starting position.
    pc98().text.page[0].code.fill('*');
    EXPECT_EQ(edit(10, 6, "abc", 6, 2, "<RET>"), "abc");
    EXPECT_EQ(test::row_text(6, 9, 8), "*abc   *");
    EXPECT_EQ(cursor_col(), 11);
    EXPECT_EQ(cursor_row(), 6);
    // A start position on the second byte of a double-width character moves to its first byte.
    edit(10, 6, "aあ", 6, 3, "<RET>");
    EXPECT_EQ(cursor_col(), 11);
    // Column and row 0 take the cursor's.
    locate_cursor(20, 8);
    EXPECT_EQ(edit(0, 0, "", 5, 0, "hi<RET>"), "hi");
    EXPECT_EQ(test::row_text(8, 20, 5), "hi   ");
}

TEST_F(LineEditor, EndingKeysAndKeyResult) {
    EXPECT_EQ(edit(1, 5, "old", 10, 0, "x<ESC>"), "oldx");  // ESC returns the text too
    EXPECT_EQ(key_result, kt_escape);

    const std::string functions = exit_keys({kt_function});
    EXPECT_EQ(edit(1, 5, "", 10, 0, "ab<F3>", functions), "ab");
    EXPECT_EQ(key_result, kt_function + "C");

    const std::string up = exit_keys({key_text_of(key::up)});
    EXPECT_EQ(edit(1, 5, "", 10, 0, "a<UP>", up), "a");
    EXPECT_EQ(key_result, key_text_of(key::up));

    EXPECT_EQ(edit(1, 5, "", 10, 0, "a<S-RET><RET>"), "a");  // SHIFT+RETURN is not RETURN
}

TEST_F(LineEditor, InsertModeIsSharedBetweenFields) {
    EXPECT_EQ(edit(1, 5, "abc", 10, 1, "<INS>X<RET>"), "Xbc");
    EXPECT_FALSE(ui().insert_mode);
    EXPECT_EQ(cursor_type(), 4);
    EXPECT_EQ(edit(1, 5, "abc", 10, 1, "Y<RET>"), "Ybc");
    EXPECT_EQ(cursor_type(), 4);
    EXPECT_EQ(edit(1, 5, "abc", 10, 1, "<C-V>Z<RET>"), "Zabc");
    EXPECT_TRUE(ui().insert_mode);
    EXPECT_EQ(cursor_type(), 1);
}

TEST_F(LineEditor, InputModeValuesGoToTheFrontEnd) {
    ui().input_mode_values[1] = {0x1234, 0xFFFF, 0x5678, 0, 0x9999};
    set_input_mode(1);  // no front end configured: nothing
    EXPECT_TRUE(pc98().front_end_calls.empty());

    ui().front_end_interrupt = 0xDC;
    key_type_burst("xyz");
    set_input_mode(1);
    EXPECT_EQ(pc98().front_end_calls, (std::vector<std::pair<int, std::uint16_t>>{{0xDC, 0x1234}, {0xDC, 0x5678}}));
    EXPECT_EQ(poll_key(), 'z');  // the drop step took two pending characters
    EXPECT_EQ(poll_key(), 0);

    pc98().front_end_calls.clear();
    set_input_mode(6);
    set_input_mode(2);
    EXPECT_TRUE(pc98().front_end_calls.empty());
}

}  // namespace
}  // namespace talyx
