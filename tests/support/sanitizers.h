#pragma once
// Whether the tests were built with AddressSanitizer (make test-asan). A test that crashes or exhausts the
// memory on purpose skips there: the sanitizer takes the crash, or the refused allocation, for a finding
// of its own and ends the process its own way.
#include <gtest/gtest.h>

namespace talyx::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool under_sanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool under_sanitizers = true;
#else
inline constexpr bool under_sanitizers = false;
#endif
#else
inline constexpr bool under_sanitizers = false;
#endif

}  // namespace talyx::test

// The first statement of a test that crashes on purpose.
#define SKIP_UNDER_SANITIZERS()                                                                              \
    do {                                                                                                     \
        if (::talyx::test::under_sanitizers) GTEST_SKIP() << "crashes on purpose: not under the sanitizers"; \
    } while (false)
