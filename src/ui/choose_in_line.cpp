/*
 * Draws a line of text, splits it once into words and lets the user pick one, handing back its
 * 1-based number in choice and the ending key text plus type-ahead in result. Each pass of the key
 * loop marks the current word, waits for a key and unmarks the word before the key moves the
 * choice or ends the loop. Words are kept as byte offsets, which double as column offsets when
 * they are painted.
 */
#include "ui/choose_in_line.h"

// The one-line choice: the words of a line of text are the choices, chosen by cursor keys or by
// their first letters.
#include <vector>

#include "machine/console_driver.h"
#include "text/sjis.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace talyx {
namespace {

struct Word {
    int start;   // 0-based byte offset in the text
    int length;  // bytes
};

// A word starts at a single-byte character other than a blank and runs to the next blank.
std::vector<Word> words_of(std::string_view text) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<std::uint8_t>(text[i]);
        if (is_sjis_lead(b)) {
            i += 2;
            continue;
        }
        if (b == ' ') {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ') i += is_sjis_lead(static_cast<std::uint8_t>(text[i])) ? 2 : 1;
        // A lone lead byte at the end makes the step of 2 overshoot by one.
        if (i > text.size()) i = text.size();
        words.push_back({static_cast<int>(start), static_cast<int>(i - start)});
    }
    return words;
}

void paint_word(int col, int row, const Word& w, std::uint8_t attr) {
    screen_rect(col + w.start, row, col + w.start + w.length - 1, row, rect_fill_attrs, attr);
}

}  // namespace

void choose_in_line(int col, int row, std::string_view text, int& choice, std::string_view exit_key_list,
                    std::string& result) {
    set_cursor(0);
    if (col == 0) col = cursor_col();
    if (row == 0) row = cursor_row();
    put_text(col, row, text);
    std::vector<Word> words = words_of(text);
    int count = static_cast<int>(words.size());
    // A choice above 100 only marks a word and reads no key: 103 marks the third. result stays as
    // it was.
    if (choice > 100) {
        if (choice - 100 <= count)
            paint_word(col, row, words[static_cast<std::size_t>(choice - 101)], COLOR(colour_chosen));
        return;
    }
    // Without a word, the modulo and the indexing below would fail.
    if (count == 0) {
        result.clear();
        return;
    }
    if (choice > count || choice < 1) choice = 1;

    int code = 0;
    std::string key_text;
    std::uint8_t ch = 0;
    for (;;) {
        const Word& w = words[static_cast<std::size_t>(choice - 1)];
        paint_word(col, row, w, COLOR(colour_cursor_bar));
        read_key(code, key_text, ch);
        paint_word(col, row, w, COLOR(colour_window));
        // The letter behind an unwanted function key would be read as a hot key; for a listed key
        // it stays and ends up in result.
        if (!in_exit_list(key_text, exit_key_list)) drop_function_key_letter(key_text);
        if (code == key::right || code == key::ctrl_d) {
            // Wraps round: with 3 words, 3 goes to 1.
            choice = choice % count + 1;
            continue;
        }
        if (code == key::left || code == key::ctrl_s) {
            choice = choice == 1 ? count : choice - 1;
            continue;
        }
        if (ch != 0) {
            bool hot = false;
            for (int i = 0; i < count; ++i) {
                auto first =
                    static_cast<std::uint8_t>(text[static_cast<std::size_t>(words[static_cast<std::size_t>(i)].start)]);
                if (first >= 'a' && first <= 'z') first = static_cast<std::uint8_t>(first - 32);
                // The first of several words with the same letter wins.
                if (first == ch) {
                    choice = i + 1;
                    hot = true;
                    break;
                }
            }
            // A hot key reports Return, so the caller handles both ways of choosing alike.
            if (hot) {
                code = key::ret;
                key_text = kt_return;
                break;
            }
        }
        // Escape also leaves choice on the current word; only result tells it from Return.
        if (code == key::ret || code == key::esc || in_exit_list(key_text, exit_key_list)) break;
    }
    paint_word(col, row, words[static_cast<std::size_t>(choice - 1)], COLOR(colour_chosen));
    result = key_text + take_typeahead();
}

}  // namespace talyx
