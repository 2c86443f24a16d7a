// How SIGINT and SIGTERM end a run, each case in a process of its own.
#include "platform/process/termination.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace tw::process {
namespace {

class Termination : public ::testing::Test {
 protected:
  // A fresh process for every case: the handlers keep what they found at
  // their first installation.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Termination, EachSignalEndsTheRunWithItsOwnCode) {
  struct Case {
    int sig;
    int code;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    EXPECT_EXIT(
        {
          installTerminationHandlers();
          std::raise(c.sig);
          std::fputs("went on", stderr);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(c.code), "^$");
  }
}

TEST_F(Termination, ALibraryHandlerInstalledLaterIsReplaced) {
  EXPECT_EXIT(
      {
        installTerminationHandlers();
        std::signal(SIGTERM, [](int) {});  // what the database client does
        installTerminationHandlers();
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(143), "");
}

TEST_F(Termination, ASignalIgnoredAtStartStaysIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGINT, SIG_IGN);  // a background job's Ctrl+C
        installTerminationHandlers();
        installTerminationHandlers();
        std::raise(SIGINT);
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST_F(Termination, ADeferredSignalEndsTheRunWhenTheStepIsDone) {
  EXPECT_EXIT(
      {
        installTerminationHandlers();
        {
          TerminationDeferred outer;
          {
            TerminationDeferred inner;
            std::raise(SIGINT);
          }
          std::fputs("step done;", stderr);
        }
        std::fputs("went on", stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(130), "^step done;$");
}

}  // namespace
}  // namespace tw::process
