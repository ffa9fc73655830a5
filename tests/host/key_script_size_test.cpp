// TALYX_KEYS is read up to its size limit: a script that never ends (a device, an endless pipe) is refused
// with status 125 and a line naming it; pipes within the limit stay allowed.
#include <gtest/gtest.h>

#include "host/host_headless.h"
#include "support/run_talyx.h"

namespace talyx {
namespace {

TEST(KeyScriptSize, AnEndlessScriptIsRefusedAndAPipeIsRead) {
    test::RunOptions o;
    o.env = {{"TALYX_KEYS", "/dev/zero"}};
    test::RunResult r = test::run_talyx(o);
    EXPECT_EQ(r.status, exit_bad_key_script);
    EXPECT_NE(r.err.find("/dev/zero: is longer than 16 MB"), std::string::npos) << r.err;

    test::TempDir dir;
    const auto fifo = dir.path / "keys";
    ASSERT_EQ(
        ::system(("mkfifo '" + fifo.string() + "' && (printf '<SNAP><ESC>y' > '" + fifo.string() + "' &)").c_str()), 0);
    o.env = {{"TALYX_KEYS", fifo.string()}};
    r = test::run_talyx(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.snaps.size(), 1u);
}

}  // namespace
}  // namespace talyx
