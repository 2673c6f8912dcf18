// "SSLogin" with the stand-in provider registered, through the interpreter: a login that
// the provider refuses leaves source control unset; the next opens the project without
// any dialog (its name in double quotes), the pending comment goes with the first
// check-in only, a further login is refused, browsing works on a copy of the project, and
// the project closes before the program ends. One scenario per process: a login can
// succeed only once.

#include "scripthost/program/ScriptLibraries.hpp"
#include "scripthost/scc/SourceSafeLibrary.hpp"
#include "windows/StandInRegistration.hpp"

#include "El/Evaluator/GameState.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(SourceSafeLogin, OpensWithoutDialogsAndHandsTheCommentOnce)
{
  RegisteredStandIn standIn;
  UnlGameState state;
  GameVarSpace space;
  RegisterScriptLibraries(state);
  char name[256];
  DWORD size = sizeof(name);
  ASSERT_TRUE(GetUserNameA(name, &size));
  const std::string user = name;

  // The provider loaded ahead, so that its first answer can be set.
  HMODULE provider = LoadLibraryA(standIn.path.c_str());
  ASSERT_NE(provider, nullptr);
  StandInControl *control = standIn.Control();
  ASSERT_NE(control, nullptr);
  control->openResult = -3;

  state.BeginContext(&space);
  GameValue refused = state.EvaluateText(R"([SSLogin ["db", "$/gone", "w"], SSIsActive, SSIsCanceled])");
  EXPECT_EQ(std::string(refused.GetText().Data()), "[false,false,false]");
  EXPECT_EQ(std::string(control->log),
            "Initialize caller\n"
            "OpenProject user=\"" + user + "\" proj=\"\"$/gone\"\" local=\"w\" aux=\"db\" comment=\"\" flags=0\n"
            "Uninitialize\n");
  control->openResult = 0;
  control->log[0] = 0;

  GameValue result = state.EvaluateText(
      R"([SSLogin ["db", "$/proj", "w"], SSComment "fix", SSCheckIn "a.txt", SSCheckIn ["b.txt", "c.txt"],
          SSLogin ["db2", "$/other", "w2", "someone"], SSIsActive, SSIsCanceled, SSGetProjectFolder])");
  EXPECT_EQ(std::string(result.GetText().Data()), R"([true,true,true,true,false,true,false,"w"])");
  const std::string opened = control->log;
  EXPECT_EQ(opened,
            "Initialize caller\n"
            "OpenProject user=\"" + user + "\" proj=\"\"$/proj\"\" local=\"w\" aux=\"db\" comment=\"\" flags=0\n"
            "Checkin n=1 \"a.txt\" comment=\"fix\" flags=0\n"
            "Checkin n=2 \"b.txt\" \"c.txt\" comment=\"\" flags=0\n");

  // Browsing shows the provider's project dialog on a copy; the project stays as it is.
  GameValue browsed = state.EvaluateText(R"([SSBrowse "c:\elsewhere", SSGetProjectFolder])");
  state.EndContext();
  EXPECT_EQ(std::string(browsed.GetText().Data()), R"(["c:\elsewhere","w"])");
  const std::string copy = std::string(control->log).substr(opened.size());
  // The copy opens the same project, then the dialog starts from the path alone.
  EXPECT_NE(copy.find("GetProjPath user=\"" + user + "\" proj=\"\" local=\"c:\\elsewhere\" aux=\"\""),
            std::string::npos)
      << copy;
  const std::string copyEnd = "CloseProject\nUninitialize\n";
  ASSERT_GE(copy.size(), copyEnd.size());
  EXPECT_EQ(copy.substr(copy.size() - copyEnd.size()), copyEnd) << copy;

  control->log[0] = 0;
  CloseSourceControl();
  EXPECT_EQ(std::string(control->log), "CloseProject\nUninitialize\n");
  FreeLibrary(provider);
}

} // namespace
