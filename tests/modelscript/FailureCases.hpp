#pragma once
// A table of failing commands run after one fixture: each case runs in a fresh
// interpreter and must report its error (and FOREIGN text), and a check run afterwards
// must show what the failure left behind.

#include "engine/EngineTestSupport.hpp"
#include "scripthost/LibraryRun.hpp"

#include <gtest/gtest.h>

struct FailureCase
{
  const char *failing;
  int error;
  const char *text; ///< the FOREIGN text
  const char *check;
  const char *state;
};

template <size_t N>
void RunFailureCases(const char *fixture, const FailureCase (&cases)[N])
{
  LocalizeTable table({{"STR_EVAL_FOREIGN", "%s"}});
  for (const FailureCase &c : cases)
  {
    LibraryRun run;
    run.Run(fixture);
    ASSERT_EQ(run._error, EvalOK) << run._errorText;
    run.Run(c.failing);
    EXPECT_EQ(run._error, c.error) << c.failing;
    if (c.error == EvalForeign)
    {
      EXPECT_EQ(run._errorText, c.text) << c.failing;
    }
    EXPECT_EQ(Text(run.Run(c.check)), c.state) << c.failing;
  }
}
