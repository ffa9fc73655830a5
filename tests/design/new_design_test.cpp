#include "design/new_design.h"

#include "design_fixture.h"

namespace talyx::testing_design {
namespace {

class NewDesignTest : public DesignTest {};

TEST_F(NewDesignTest, ARefusedTemplateLeavesTheCushionAndSeparatorOfTheEnvironment) {
    // Names too long for the memory left: the loader refuses the template after reading its settings.
    put("TPL.EDF", "Long\r\n3\r\n" + std::string(255, 'a') + "\r\n" + std::string(255, 'b') + "\r\n" +
                       std::string(255, 'c') + "\r\n\r\n\r\n\r\n4\r\n20\r\n3\r\n;\r\n\r\n\r\n");
    program().env.cushion_length = 5;
    program().env.separator = ',';
    NewDesign design;
    ASSERT_TRUE(clear_design(design));
    leave_free(600);
    test::push_keys("<DOWN><RET><SNAP>x");  // the file selector lists PROG first, then TPL.EDF
    load_template(design);
    EXPECT_TRUE(test::shows(test::snapshot(1), "メモリが足りません。"));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(store().definition.lines_per_screen, 25);
    EXPECT_EQ(program().env.cushion_length, 5);
    EXPECT_EQ(program().env.separator, ',');
}

}  // namespace
}  // namespace talyx::testing_design
