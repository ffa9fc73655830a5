// The main of every test program: the headless host stands under the machine from the start, as it does
// for the program run without a terminal.
#include <gtest/gtest.h>

#include "host/host_headless.h"
#include "machine/host_interface.h"

int main(int argc, char** argv) {
    talyx::set_host(talyx::headless_host());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
