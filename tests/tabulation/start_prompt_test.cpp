// The simple tabulation's start prompt.
#include "tabulation/start_prompt.h"

#include "machine/console_driver.h"
#include "tabulation_fixture.h"

namespace talyx::testing_tabulation {
namespace {

using StartPromptTest = TabulationTest;

// Each mode is answered with a key other than ESC and has to go on; a last call with ESC has to be
// refused.
TEST_F(StartPromptTest, TheStartPromptNamesWhatToCheck) {
    const std::pair<int, std::string> cases[] = {
        {1, "プリンターを確認して、"}, {2, "C ドライブを確認して、"}, {3, "C ドライブを確認して、"},
        {4, "ﾌﾟﾘﾝﾀｰとﾄﾞﾗｲﾌﾞを確認、"}, {5, "ﾌﾟﾘﾝﾀｰとﾄﾞﾗｲﾌﾞを確認、"},
    };
    for (const auto& [mode, text] : cases) {
        TabOutput out;
        out.mode = mode;
        locate_cursor(1, 11);
        // The snapshot is queued ahead of the x that answers the prompt, so it holds the screen
        // with the prompt still up.
        test::push_keys("<SNAP>x");
        ASSERT_TRUE(confirm_start(out));
        EXPECT_NE(
            test::snapshot(test::snapshot_count()).find(sjis_to_utf8(sj("集計を開始します。" + text) + "Hit Any Key")),
            std::string::npos);
        EXPECT_EQ(test::row_text(13), "      " + sjis_to_utf8(sj("中止する時は [ESC] を押した後しばらく待って下さい")));
    }
    TabOutput out;
    test::push_keys("<ESC>");
    EXPECT_FALSE(confirm_start(out));
}

}  // namespace
}  // namespace talyx::testing_tabulation
