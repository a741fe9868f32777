// For a test that needs something of the machine (a display, a GL feature, a command): where it
// is missing, a developer's run skips the test and says what to install, but a CI run (CI set in
// the environment) fails it, because scripts/setup.sh gives CI's machine everything the tests
// need and a skip there would hide a missing install step.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace orveltest {

inline bool runningInCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0' && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

}  // namespace orveltest

// Ends the current test (a skip, or a failure in CI) with the streamed reason, as GTEST_SKIP does.
#define ORVEL_SKIP_OUTSIDE_CI(reason)                                         \
  do {                                                                        \
    if (::orveltest::runningInCI()) GTEST_FAIL() << "in CI: " << reason;      \
    GTEST_SKIP() << reason;                                                   \
  } while (false)
