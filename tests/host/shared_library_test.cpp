// Shared libraries opened while the program runs: a function found is the library's own; a missing
// library or function is one line naming it.
#include "host/shared_library.h"

#include <cstring>

#include <gtest/gtest.h>

namespace talyx {
namespace {

TEST(SharedLibrary, FunctionsFoundAndTheReasonsWhenNot) {
    const struct {
        const char* file;
        const char* function;
        std::string error;  // empty: found
    } cases[] = {
        {"libc.so.6", "strlen", ""},
        {"libc.so.6", "talyx_no_such_function", "libc.so.6 has no talyx_no_such_function"},
        {"libtalyx-none.so.0", "strlen",
         "libtalyx-none.so.0 cannot be loaded: cannot open shared object file: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        decltype(&std::strlen) function = nullptr;
        void* library = open_shared_library(c.file, error);
        const bool found = library != nullptr && find_function(library, c.file, c.function, function, error);
        EXPECT_EQ(error, c.error) << c.file << " " << c.function;
        EXPECT_EQ(found, c.error.empty()) << c.file << " " << c.function;
        if (found) {
            EXPECT_EQ(function("four"), 4u);
        }
    }
}

}  // namespace
}  // namespace talyx
