// Option 5: the notes on exchanging data with other software, in the text viewer.
#include "maintenance/option_jobs.h"
#include "text/sjis.h"
#include "ui/list_block.h"
#include "ui/ui_state.h"
#include "ui/view_text.h"

namespace talyx {

namespace {

// Each entry is one row of the viewer, so long sentences are broken by hand and their continuation
// rows indented. The text stays as written here until show_exchange_notes passes it through sj,
// entry by entry.
const char* const exchange_notes[] = {
    "他のソフトウェアでのデータ利用について",
    " ",
    "[1]前処理",
    " ・ﾒｲﾝﾒﾆｭｰ[ﾃﾞｰﾀﾌｧｲﾙ保守/管理]で[データの整理]を実行しておいてください。",
    "  （編集を繰り返していると不要レコードが生じる）",
    " ",
    "[2]エディターでの利用",
    " ・RSDﾌｧｲﾙ は、エディターで編集できますが、テキスト終了記号(^Z)が付加さ",
    "   れることがあります。これは、[2)テキスト終了記号削除]で取り除かなけれ",
    "   ばなりません。",
    " ",
    "[3]表計算ソフト",
    " ・通常、ﾃﾞｰﾀのやりとりはﾒｲﾝﾒﾆｭｰ[ﾃﾞｰﾀﾌｧｲﾙ保守/管理]を利用してください。",
    "   ｵﾌﾟｼｮﾝ[4)ＣＳＶ→ＲＳＤ]は既ﾃﾞｰﾀの変換に使います。",
    " ・Lotus 123 :上記に従って下さい。（123/K3ﾌｫｰﾏｯﾄの最終ﾚｺｰﾄﾞに CR+LF を",
    "   つけないという悪い癖にも対応してます）",
    " ・AssistCalc: RSDﾌｧｲﾙ を分離記号形式として直接読むこともできます。",
    "   D分離記号を指定、Q引用符はN無し、RﾚｺｰﾄﾞをSｼｽﾃﾑ として読み込みます。",
    "   AssistCalc でデータを保存した場合は､何もデータのない箇所ではｽﾍﾟｰｽ1文",
    "   字を記録してしまいます。これは[3)空白/タブ記号削除]で処理します。",
    " ",
    "[4]重要な注意",
    " ・他のソフトでデータを編集したばあい、*.RSD と *.EPS との関係が崩れま",
    "   す。必ず、[1) *.EPS 再構築]を実行してください。",
    " ・また、万一データを破壊した場合を考えて、ﾒｲﾝﾒﾆｭｰ[ﾃﾞｰﾀﾌｧｲﾙ保守/管理]に",
    "   よってバックアップをとっておくべきでしょう。",
    " ",
    "[5]重要でない注意",
    " ・他のソフトでデータを作成する場合、１レコードの最後にダミー項目を入れ",
    "   ておくのが、ベターです。(本プログラムは ｱｽﾀﾘｽｸ(*)の羅列を使用)",
    "   ヘルプファイルでも、説明しているように、*.RSD の構造は、*.EDF で決め",
    "   た項目数より、１つ多いのです。(理解できない人は、無視してもいい)",
    " ",
    " ",
};

}  // namespace

void show_exchange_notes() {
    // The notes go between an empty first entry and the empty last one pushed after the loop, the
    // same framing the options menu gives its item list.
    ListBlock lines{""};
    for (const char* line : exchange_notes) lines.push_back(sj(line));
    lines.push_back("");
    // The fourth argument follows the screen's line count: 15 on a 25-line screen, 10 on a 20-line
    // one.
    view_text(4, 8, 73, ui().screen_lines - 10, lines, sj(" [↓][↑]でスクロール "));
}

}  // namespace talyx
