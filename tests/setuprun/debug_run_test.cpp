// The installer's command line and title in whole runs: "-DEBUG" alone turns on the
// reports of unknown script lines, and the title's "%0" shows the product in captions.

#include "setup/SetupStart.hpp"
#include "setuprun/SetupRun.hpp"

#include <gtest/gtest.h>

namespace
{

const char *const Table = "LANGUAGE,English,German\r\n"
                          "SETUP_STR_APP_NAME,Install %0,Installiere %0\r\n"
                          "SETUP_STR_RESULT_ERROR,The installation failed.,Die Installation schlug fehl.\r\n";

struct DebugCase
{
  const char *arguments;
  bool reportsTheLine;
};

TEST(SetupRunDebug, OnlyTheSingleArgumentReportsAnUnknownLine)
{
  const DebugCase cases[] = {{"-DEBUG", true}, {"-debug", true}, {"-DEBUG second", false}, {"", false}};
  for (const DebugCase &c : cases)
  {
    SCOPED_TRACE(c.arguments);
    TempFolder folder;
    SetupRun::Write(folder.Path("setup.csv"), Table);
    // No file to install: the script is refused after its lines were read.
    SetupRun::Write(folder.Path("setup.dat"), "A:Demo\r\nK:nonsense\r\n");
    WindowDriver run(SetupRun::CommandLine(VEXA_SETUP_EXE, c.arguments), folder.Root());
    ASSERT_TRUE(run.Started()) << run.StartError();
    if (c.reportsTheLine)
    {
      EXPECT_EQ(SetupRun::Answer(run, "Install Demo", IDOK),
                "Warning: The following setup.dat line was not recognized as command\n\nK:nonsense");
    }
    EXPECT_EQ(SetupRun::Answer(run, "Install Demo", IDOK), "The installation failed.");
    EXPECT_TRUE(run.WaitExit());
    EXPECT_EQ(run.ExitCode(), SetupExitCode::Failed);
  }
}

} // namespace
