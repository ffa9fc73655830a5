// The function-key guide row: labels f1 to f10 in reverse video, one blank after each.
#include <string>

#include "machine/machine.h"
#include "machine/text_display.h"
#include "text/sjis.h"
#include "ui/screen.h"
#include "ui/screen_internal.h"
#include "ui/ui_state.h"

namespace talyx {

namespace {

// A label is its text, or (text nullptr) that many blanks.
struct GuideLabel {
    // Passed through sj before use, so widths on the row are those of the converted bytes.
    const char* text;
    int blanks;
};

struct GuideRow {
    GuideLabel f[10];
    // Each one widens the gap by a column beyond the usual single blank: 2 leaves three blank
    // columns between f5 and f6.
    int middle_empties;  // empty labels between f5 and f6
};

constexpr GuideLabel g(int n) { return {nullptr, n}; }
constexpr GuideLabel t(const char* s) { return {s, 0}; }

const GuideRow guide_rows[15] = {
    /* 2 */ {{t(" 行削除 "), t(" 行挿入 "), g(6), g(6), g(7), g(6), g(6), g(6), g(6), t(" 決  定 ")}, 2},
    /* 3 */ {{t("通常入力"), t("ﾛｰﾏ漢字"), t("かな漢字"), t("ﾛｰﾏ>ｶﾅ"), g(6), g(6), g(6), g(6), g(6), t(" 決  定 ")}, 2},
    /* 4 */ {{t("  0～9  "), t("  A～F  "), t("  -*/+=  "), g(5), g(5), g(6), g(6), g(6), g(6), t(" 決  定 ")}, 2},
    /* 5 */ {{t(" Sound On "), t(" Sound Off "), g(5), g(5), g(5), g(6), g(6), g(6), g(6), t(" 決  定 ")}, 1},
    /* 6 */ {{g(7), g(7), g(7), g(7), g(7), g(6), g(6), g(6), g(6), t(" 決  定 ")}, 2},
    /* 7 */ {{t(" ﾄﾞﾗｲﾌﾞ "), t(" ｻﾌﾞﾃﾞｨﾚｸﾄﾘ "), g(5), g(5), g(6), g(6), g(6), g(6), g(6), t(" 決  定 ")}, 1},
    /* 8 */ {{t(" ﾄﾞﾗｲﾌﾞ "), g(6), g(7), g(7), g(7), g(7), g(6), g(6), g(6), g(7)}, 2},
    /* 9 */
    {{t(" 前 ID "), t(" 次 ID "), t(" 任意ID "), t(" 挿 入 "), t(" 削 除 "), t(" 検 索 "), t("再検索"), g(4),
      t("処理EXE"), t(" 終 了 ")},
     2},
    /* 10 */
    {{t(" ○出力 "), t(" ×非出力 "), g(4), t(" 文字型 "), t(" 数値型 "), t(" 全 ○ "), t(" 全 × "), g(4), g(5),
      t(" 決 定 ")},
     1},
    /* 11 */
    {{t(" ○集計 "), t(" ×非集計 "), g(5), g(5), g(5), t(" 全 ○ "), t(" 全 × "), g(5), g(5), t(" 集計開始 ")}, 2},
    /* 12 */ {{g(6), g(6), g(6), g(6), t(" 次 指定 "), g(6), g(6), g(6), g(6), t(" 集計開始 ")}, 2},
    /* 13 */ {{t(" ○取込む "), t(" ×ｷｬﾝｾﾙ "), g(5), g(5), g(6), g(6), g(6), g(6), g(6), t(" 決 定 ")}, 2},
    /* 14 */ {{t(" ○出力 "), t(" ×ｷｬﾝｾﾙ "), g(5), g(5), g(6), t(" 全 ○ "), t(" 全 × "), g(6), g(6), t(" 決 定 ")}, 2},
    /* 15 */ {{g(6), g(7), g(7), g(6), g(6), g(6), g(6), g(6), t(" 既存設計 "), g(6)}, 3},
    /* 16 */
    {{t(" 前 ID "), t(" 次 ID "), t(" 任意ID "), g(7), g(7), t(" 未解決"), t("未照合"), g(4), g(7), t(" 終 了 ")}, 2},
};

// A blank label is still a non-empty string, so show_key_guide draws it as an empty key in reverse
// video.
std::string label_text(const GuideLabel& l) {
    return l.text ? sj(l.text) : std::string(static_cast<std::size_t>(l.blanks), ' ');
}

}  // namespace

std::string key_guide_labels(int kind) {
    if (kind < 2 || kind > 16) return {};
    const GuideRow& row = guide_rows[kind - 2];
    std::string s;  // starts with the empty label
    for (int i = 0; i < 10; ++i) {
        if (i == 5) s.append(static_cast<std::size_t>(row.middle_empties), '\x01');
        s += '\x01';
        s += label_text(row.f[i]);
    }
    return s;
}

void show_key_guide(int kind, int from_bottom) {
    UiState& st = ui();
    const int row = ui().screen_lines - from_bottom;
    // Leaves before anything is drawn or stored, so the state of the previous guide stays as it
    // was.
    if (row < 1 || row > text_rows) return;
    const std::uint8_t normal = COLOR(colour_text);
    // The whole row is blanked first, or a longer earlier guide would show beside the new one.
    screen_rect(1, row, text_cols, row, rect_fill_codes, 32);
    screen_rect(1, row, text_cols, row, rect_fill_attrs, normal);
    st.key_guide_kind = kind;
    st.key_guide_labels = key_guide_labels(kind);
    // Row 0 records that no guide is shown; a kind without labels ends here with its row blanked.
    st.key_guide_row = st.key_guide_labels.empty() ? 0 : row;
    if (st.key_guide_labels.empty()) return;

    const auto reverse = static_cast<std::uint8_t>(normal | attr_reverse);
    int col = 1;
    std::size_t start = 0;
    const std::string& labels = st.key_guide_labels;
    // The last label has no separator after it: end becomes the string's size, and start then
    // passes it and ends the loop.
    while (start <= labels.size() && col <= text_cols) {
        std::size_t end = labels.find('\x01', start);
        if (end == std::string::npos) end = labels.size();
        const std::string_view label(labels.data() + start, end - start);
        if (!label.empty()) put_text_attr(col, row, label, reverse);
        // Bytes serve as columns because a double-width character has two bytes and fills two
        // cells. An empty label moves on by one column, which is how the leading one puts f1 at
        // column 2.
        col += static_cast<int>(label.size()) + 1;
        start = end + 1;
    }
    text_touched();
}

}  // namespace talyx
